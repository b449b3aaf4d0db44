#include "logging/log_stream.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "testsupport/comma_locale.h"

namespace {

std::mutex g_mutex;
std::vector<std::pair<int, std::string>> g_lines;

void record(int level, std::string text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.emplace_back(level, std::move(text));
}

void throwing(int, std::string) { throw std::runtime_error("writer failed"); }

class LogStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { g_lines.clear(); }
  void TearDown() override { LogSink::instance().setNarrowWriter(nullptr); }
};

TEST_F(LogStreamTest, LinesBeforeTheWriterVanishThenEveryLineReachesIt) {
  LOGS_INFO << "lost" << std::endl;
  LogSink::instance().setNarrowWriter(record);
  LOGS_INFO << "Thing::run()----count=" << 3 << std::endl;
  LOGS_ERROR << "";  // nothing streamed: the writer still hears of it
  { LogStream line(&LogSink::instance(), 64); }

  ASSERT_EQ(g_lines.size(), 3u);
  EXPECT_EQ(g_lines[0], std::make_pair(8, std::string("Thing::run()----count=3\n")));
  EXPECT_EQ(g_lines[1], std::make_pair(2, std::string()));
  EXPECT_EQ(g_lines[2], std::make_pair(64, std::string()));
}

// A host program may set a global C++ locale of its own: the lines keep the C
// locale's numbers.
TEST_F(LogStreamTest, NumbersIgnoreTheHostsGlobalLocale) {
  std::string error;
  const std::string comma = testsupport::commaLocale(&error);
  ASSERT_FALSE(comma.empty()) << error;
  LogSink::instance().setNarrowWriter(record);
  const std::locale before = std::locale::global(std::locale(comma));
  LOGS_INFO << "width=" << 6.5 << " count=" << 12345 << std::endl;
  std::locale::global(before);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].second, "width=6.5 count=12345\n");
}

TEST_F(LogStreamTest, AFailingWriterDoesNotReachTheCaller) {
  LogSink::instance().setNarrowWriter(throwing);
  EXPECT_NO_THROW(LOGS_INFO << "x" << std::endl);
}

TEST_F(LogStreamTest, ThreadsWriteWholeLinesOfTheirOwn) {
  LogSink::instance().setNarrowWriter(record);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) LOGS_INFO << "t" << t << " i" << i << std::endl;
    });
  for (auto& th : threads) th.join();
  ASSERT_EQ(g_lines.size(), 400u);
  for (const auto& line : g_lines) EXPECT_EQ(line.second.back(), '\n');
}

}  // namespace
