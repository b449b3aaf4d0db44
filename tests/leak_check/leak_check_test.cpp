// The address build's leak check on the OpenGL path a desktop takes: leak-probe on a
// private X desktop, with the sanitizers' options and the suite's suppression lists
// this test has from its environment (cmake/suite.cmake), as every program a test
// starts has them. What an OpenGL driver keeps from its own data is not reported,
// neither the system's driver's nor the stand-in's that is gone before the end; a
// leak of our own code is, on the stacks the programs record either way.
#include "testsupport/child_process.h"
#include "testsupport/sanitizer_build.h"
#include "testsupport/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakCheck = true;
#else
constexpr bool kLeakCheck = false;
#endif

// The paths after "<label>: " in the probe's output.
std::vector<std::string> pathsAfter(const std::string& output, const std::string& label) {
  std::vector<std::string> paths;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(label + ": ", 0) == 0) paths.push_back(line.substr(label.size() + 2));
  return paths;
}

class LeakCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.start()) << x_.error();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (kLeakCheck) {
      const char* lsan = std::getenv("LSAN_OPTIONS");
      ASSERT_NE(lsan, nullptr);
      ASSERT_NE(std::string(lsan).find("suppressions="), std::string::npos)
          << "the probe would run without the suite's suppression list: " << lsan;
    }
  }

  // Runs the probe to its end; its exit status, and its output in `output`.
  int runProbe(const std::vector<std::string>& args, const std::string& name, std::string& output) {
    std::vector<std::string> all{STAND_IN_DRIVER_PATH};
    all.insert(all.end(), args.begin(), args.end());
    testsupport::ChildProcess probe;
    if (!probe.start(LEAK_PROBE_PATH, all, testsupport::outputDir() + "/" + name + ".out")) return -1;
    const int status = probe.waitExit(20000 * testsupport::kSanitizerSlowdown);
    output = probe.output();
    return status;
  }

  testsupport::XSession x_;
};

TEST_F(LeakCheck, WhatTheOpenGlDriversHoldIsNotReported) {
  std::string output;
  EXPECT_EQ(runProbe({}, "probe", output), 0) << output;
  EXPECT_EQ(output.find("LeakSanitizer"), std::string::npos) << output;

  // The window had Qt load the system's OpenGL driver, as on a teacher's desktop.
  std::vector<std::string> drivers = pathsAfter(output, "driver");
  std::vector<std::string> system;
  for (const std::string& path : drivers)
    if (path != STAND_IN_DRIVER_PATH) system.push_back(path);
  ASSERT_FALSE(system.empty()) << "no OpenGL driver was loaded (is libgl1-mesa-dri installed?)\n" << output;
  // The address build keeps it mapped to the end, closed display or not, so the
  // leak check reads its data.
  if (kLeakCheck)
    for (const std::string& path : system) {
      const std::vector<std::string> kept = pathsAfter(output, "kept");
      EXPECT_NE(std::find(kept.begin(), kept.end(), path), kept.end()) << output;
    }
}

struct Stacks {
  const char* name;
  const char* asanOptions;  // added to the test's own
};
void PrintTo(const Stacks& stacks, std::ostream* out) { *out << stacks.name; }

class ALeakOfOurOwn : public LeakCheck, public ::testing::WithParamInterface<Stacks> {};

// A suppression that named a library or a function whose frames lie above the leak
// (Qt's thread start, the C++ library) would hide it: with full stacks these frames
// are in the report.
TEST_P(ALeakOfOurOwn, IsReportedThroughTheSuitesSuppressionList) {
  if (!kLeakCheck) GTEST_SKIP() << "the leak check is the address build's";
  const char* own = std::getenv("ASAN_OPTIONS");
  const std::string before = own ? own : "";
  const std::string options = GetParam().asanOptions;
  ::setenv("ASAN_OPTIONS", (before + (before.empty() || options.empty() ? "" : ":") + options).c_str(), 1);
  std::string output;
  const int status = runProbe({"--leak"}, GetParam().name, output);
  ::setenv("ASAN_OPTIONS", before.c_str(), 1);

  EXPECT_NE(status, 0) << output;
  EXPECT_NE(output.find("Direct leak of 4242 byte(s) in 1 object(s)"), std::string::npos) << output;
  EXPECT_NE(output.find("leakABlockOfOurOwn"), std::string::npos) << output;
  // Only ours: neither the system's driver's blocks nor the stand-in's.
  EXPECT_NE(output.find("SUMMARY: AddressSanitizer: 4242 byte(s) leaked in 1 allocation(s)."), std::string::npos)
      << output;
}

INSTANTIATE_TEST_SUITE_P(Stacks, ALeakOfOurOwn,
                         ::testing::Values(Stacks{"fast_stacks", ""},
                                           Stacks{"full_stacks", "fast_unwind_on_malloc=0"}),
                         [](const ::testing::TestParamInfo<Stacks>& info) { return std::string(info.param.name); });

}  // namespace
