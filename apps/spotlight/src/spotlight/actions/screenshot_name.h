#pragma once
// Names of the desktop screenshots: "截图<MMDD><NN>.jpg" in the desktop folder, NN
// the number of the picture of the day (at least two digits). The number moves past
// names that exist, so a save never overwrites a file ("MMDD" has no year, and a
// lost config.ini starts again at 01); a new day starts again at 1.
#include <functional>
#include <string>

namespace spotlight {

// "09" for 9, "10" for 10, "123" for 123.
std::string shotNumberText(int number);

struct ShotState {
  std::string date;  // "MMDD" of the numbers below
  int index = 1;     // number of the next picture
};

struct ScreenshotName {
  std::string path;  // desktop + "/截图" + date + number + ".jpg"
  ShotState next;    // what to keep (and store) after this picture
};

// The name of the next picture on `today` ("MMDD"), from the kept state.
ScreenshotName nextScreenshot(
    const std::string& desktop, const std::string& today, const ShotState& state,
    const std::function<bool(const std::string&)>& exists = std::function<bool(const std::string&)>());

// Writes "date" and "index" in section "setting" of the INI file; other keys stay.
bool storeShotState(const std::string& configPath, const ShotState& state);

}  // namespace spotlight
