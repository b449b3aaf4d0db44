#include "platform/clock.h"
#include "platform/debug_sink.h"
#include "platform/process_info.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using namespace platform;

TEST(DebugSink, CapturedThenRestored) {
  std::vector<std::string> seen;
  set_debug_sink([&](const std::string& s) { seen.push_back(s); });
  debug_output("hello");
  set_debug_sink(nullptr);
  debug_output("dropped");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "hello");
}

TEST(Clock, MonotonicAndFake) {
  const int64_t a = monotonic_ms();
  EXPECT_GE(system_monotonic_clock().now_ms(), a);
  EXPECT_GE(uptime_ms(), 0);
  FakeClock fake(100);
  fake.advance(2000);
  EXPECT_EQ(fake.now_ms(), 2100);
  fake.set(5);
  EXPECT_EQ(fake.now_ms(), 5);
}

TEST(ProcessInfo, Ids) {
  EXPECT_EQ(current_pid(), getpid());
  EXPECT_NE(current_tid(), 0u);
  EXPECT_FALSE(debugger_attached());
}

TEST(TestEnvironment, ProgramsRunWithTheirVariables) {
  ASSERT_NE(std::getenv("FOLIO_TEST_MARK"), nullptr);
  EXPECT_STREQ(std::getenv("FOLIO_TEST_MARK"), "a b");
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
}
