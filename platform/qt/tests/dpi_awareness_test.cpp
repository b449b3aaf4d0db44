// A program made DPI-aware before its application object keeps the X server's
// pixels and the screen's logical DPI whatever scaling the desktop exports to Qt
// programs, and hands the desktop's variables on to what it starts. Each case runs
// dpi_probe once per scaling set-up on a private desktop of the DPI it names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/child_process.h"
#include "testsupport/x_session.h"

namespace {

const char* const kScalingVariables[] = {"QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                         "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR",
                                         "QT_DEVICE_PIXEL_RATIO"};

using Variables = std::vector<std::pair<std::string, std::string>>;

// What a desktop set to scale may export, alone and all at once.
const std::vector<Variables> kDesktops = {
    {},
    {{"QT_SCREEN_SCALE_FACTORS", "2"}},
    {{"QT_SCREEN_SCALE_FACTORS", "1.5"}},
    {{"QT_AUTO_SCREEN_SCALE_FACTOR", "1"}},
    {{"QT_ENABLE_HIGHDPI_SCALING", "1"}},
    {{"QT_SCALE_FACTOR", "2"}},
    {{"QT_SCALE_FACTOR", "1.5"}},
    {{"QT_DEVICE_PIXEL_RATIO", "2"}},
    {{"QT_SCREEN_SCALE_FACTORS", "2"},
     {"QT_AUTO_SCREEN_SCALE_FACTOR", "1"},
     {"QT_ENABLE_HIGHDPI_SCALING", "1"},
     {"QT_SCALE_FACTOR", "1.5"},
     {"QT_DEVICE_PIXEL_RATIO", "2"}},
};

std::string describe(const Variables& vars) {
  std::string text;
  for (const auto& [name, value] : vars) text += (text.empty() ? "" : " ") + name + "=" + value;
  return text.empty() ? "no scaling variable" : text;
}

// On a private desktop set up by `options`, the probe's line under each desktop's
// variables: the screen's pixels, the DPI `dpi`, and the global factors handed on as
// they were set.
void expectUnscaledAt(const testsupport::XSessionOptions& options, int dpi) {
  testsupport::XSession x;
  ASSERT_TRUE(x.start(options)) << x.error();
  for (const Variables& vars : kDesktops) {
    for (const char* name : kScalingVariables) ::unsetenv(name);
    for (const auto& [name, value] : vars) ::setenv(name.c_str(), value.c_str(), 1);
    std::string handedOn;
    for (const char* name : {"QT_SCALE_FACTOR", "QT_DEVICE_PIXEL_RATIO"}) {
      const char* value = std::getenv(name);
      handedOn += std::string(" ") + name + "=" + (value ? value : "-");
    }
    testsupport::ChildProcess probe;
    ASSERT_TRUE(probe.start(DPI_PROBE, {}, testsupport::outputDir() + "/probe.out"));
    const int status = probe.waitExit(10000);
    const std::string output = probe.output();
    std::remove((testsupport::outputDir() + "/probe.out").c_str());
    EXPECT_EQ(status, 0) << describe(vars) << ": " << output;
    // Its line, among what Qt may have said on the error output.
    const size_t line = output.find("aware=");
    const std::string said =
        line == std::string::npos ? output : output.substr(line, output.find('\n', line) - line);
    EXPECT_EQ(said, "aware=1 dpr=1 dpi=" + std::to_string(dpi) + "x" + std::to_string(dpi) +
                        " screen=1920x1080 window=100,100,300x200" + handedOn)
        << describe(vars);
  }
  for (const char* name : kScalingVariables) ::unsetenv(name);
}

TEST(DpiAwareProgram, TheScreensOwnDpiAndPixelsWhateverTheDesktopExports) {
  testsupport::XSessionOptions options;
  options.dpi = 192;
  expectUnscaledAt(options, 192);
}

TEST(DpiAwareProgram, TheDesktopsXftDpiBeforeTheScreensOwn) {
  testsupport::XSessionOptions options;
  options.xftDpi = 144;
  expectUnscaledAt(options, 144);
}

}  // namespace
