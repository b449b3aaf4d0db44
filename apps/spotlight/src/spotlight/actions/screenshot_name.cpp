#include "apps/spotlight/src/spotlight/actions/screenshot_name.h"

#include <QSettings>
#include <QString>

#include <climits>
#include <sys/stat.h>

namespace spotlight {

std::string shotNumberText(int number) {
  return (number < 10 ? "0" : "") + std::to_string(number);
}

ScreenshotName nextScreenshot(const std::string& desktop, const std::string& today,
                              const ShotState& state,
                              const std::function<bool(const std::string&)>& exists) {
  const auto fileExists = [&](const std::string& path) {
    if (exists) return exists(path);
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  };
  int number = state.date == today && state.index >= 1 ? state.index : 1;
  std::string path;
  for (;;) {
    path = desktop + "/截图" + today + shotNumberText(number) + ".jpg";
    if (!fileExists(path) || number == INT_MAX - 1) break;
    ++number;
  }
  return ScreenshotName{path, ShotState{today, number + 1}};
}

bool storeShotState(const std::string& configPath, const ShotState& state) {
  QSettings ini(QString::fromStdString(configPath), QSettings::IniFormat);
  ini.setValue("setting/date", QString::fromStdString(state.date));
  ini.setValue("setting/index", QString::number(state.index));
  ini.sync();
  return ini.status() == QSettings::NoError;
}

}  // namespace spotlight
