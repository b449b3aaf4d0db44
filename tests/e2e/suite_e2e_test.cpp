// The classroom suite end to end: the scripted classroom (classroom.h) played on a
// private 1920x1080 X desktop with a window manager and a compositor, its programs
// under a comma-decimal locale. Each step is one check; the output folder (printed)
// keeps the screenshots, logs and bus record when a step fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "testsupport/child_process.h"
#include "tests/e2e/classroom.h"
#include "testsupport/comma_locale.h"

namespace {

TEST(SuiteEndToEnd, AClassroomSessionFromStartToEndAndAStartAfterAKill) {
  const std::string out = testsupport::outputDir() + "/classroom";
  std::filesystem::remove_all(out);
  std::cout << "output folder: " << out << std::endl;
  testsupport::XSession x;
  ASSERT_EQ(e2e::startDesktop(x), "");
  // The suite's programs run under a comma-decimal locale, as on a German desktop:
  // the numbers they send each other (the pen's width above all) must not follow it.
  std::string noLocale;
  const std::string comma = testsupport::commaLocale(&noLocale);
  ASSERT_FALSE(comma.empty()) << noLocale;
  const char* before = std::getenv("LC_ALL");
  const std::string previous = before ? before : "";
  ::setenv("LC_ALL", comma.c_str(), 1);
  const bool passed = e2e::runClassroom(out, [](const e2e::StepReport& r) {
    std::cout << r.number << " " << r.name << ": " << (r.error.empty() ? "ok" : "failed") << " (" << r.seconds
              << " s) " << r.detail << std::endl;
    EXPECT_EQ(r.error, "") << "step " << r.number << " (" << r.name << ")";
  });
  EXPECT_TRUE(passed);
  if (before)
    ::setenv("LC_ALL", previous.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
  if (passed) std::filesystem::remove_all(out);
}

}  // namespace
