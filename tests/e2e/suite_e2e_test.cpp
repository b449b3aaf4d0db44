// The classroom suite end to end: the scripted classroom (classroom.h) played on a
// private 1920x1080 X desktop with a window manager and a compositor. Each step is
// one check; the output folder (printed) keeps the screenshots, logs and bus record
// when a step fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "testsupport/child_process.h"
#include "tests/e2e/classroom.h"

namespace {

TEST(SuiteEndToEnd, AClassroomSessionFromStartToEndAndAStartAfterAKill) {
  const std::string out = testsupport::outputDir() + "/classroom";
  std::filesystem::remove_all(out);
  std::cout << "output folder: " << out << std::endl;
  testsupport::XSession x;
  ASSERT_EQ(e2e::startDesktop(x), "");
  const bool passed = e2e::runClassroom(out, [](const e2e::StepReport& r) {
    std::cout << r.number << " " << r.name << ": " << (r.error.empty() ? "ok" : "failed") << " (" << r.seconds
              << " s) " << r.detail << std::endl;
    EXPECT_EQ(r.error, "") << "step " << r.number << " (" << r.name << ")";
  });
  EXPECT_TRUE(passed);
  if (passed) std::filesystem::remove_all(out);
}

}  // namespace
