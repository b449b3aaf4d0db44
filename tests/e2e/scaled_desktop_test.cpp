// The classroom's steps that touch geometry, on desktops that scale: a screen at
// 192 DPI, and a 96-DPI screen whose desktop asks every Qt program for a scale of 2
// (QT_SCREEN_SCALE_FACTORS, as a desktop set to 200 % exports it). The programs scale
// themselves from the screen's DPI and from nothing else. Checked from the X server
// against the scale rules: the strip's window, the whiteboard's left bar and a tap on
// its minimise button, the writing board docked and folded (its tab takes a tap, the
// rest of its band lets taps through to the whiteboard), the desktop ink under the
// pen, the focus tool's rectangle, bar and picture, and the strokes' widths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/e2e/classroom.h"
#include "testsupport/child_process.h"

namespace {

void playGeometrySteps(int dpi) {
  const std::string out = testsupport::outputDir() + "/classroom";
  std::filesystem::remove_all(out);
  std::cout << "output folder: " << out << std::endl;
  e2e::ClassroomOptions options;
  options.dpi = dpi;
  options.steps = {"started", "pen",          "strokes", "focus", "desktop", "whiteboard", "writing-board",
                   "writing-board-collapsed", "writing-board-over-whiteboard", "end"};
  const bool passed = e2e::runClassroom(out, [](const e2e::StepReport& r) {
    std::cout << r.number << " " << r.name << ": " << (r.error.empty() ? "ok" : "failed") << " (" << r.seconds
              << " s) " << r.detail << std::endl;
    EXPECT_EQ(r.error, "") << "step " << r.number << " (" << r.name << ")";
  }, options);
  EXPECT_TRUE(passed);
  if (passed) std::filesystem::remove_all(out);
}

TEST(ScaledDesktop, AScreenOf192DpiScalesTheClassroomByTheRules) {
  testsupport::XSession x;
  ASSERT_EQ(e2e::startDesktop(x, 192), "");
  playGeometrySteps(192);
}

TEST(ScaledDesktop, TheDesktopsQtScaleFactorAddsNothing) {
  testsupport::XSession x;
  ASSERT_EQ(e2e::startDesktop(x, 96), "");
  ::setenv("QT_SCREEN_SCALE_FACTORS", "2", 1);
  playGeometrySteps(96);
  ::unsetenv("QT_SCREEN_SCALE_FACTORS");
}

}  // namespace
