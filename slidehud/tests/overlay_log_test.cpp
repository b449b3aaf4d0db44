#include "slidehud/overlay_log.h"

#include "platform/debug_sink.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// The tests run with TZ=UTC, so stamps are predictable.
std::chrono::system_clock::time_point at(std::time_t seconds, int millis) {
  return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(millis);
}
constexpr std::time_t k20200328_045113 = 1585371073;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class OverlayLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/overlay_log_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    platform::set_debug_sink([this](const std::string& text) { debug_.push_back(text); });
  }
  void TearDown() override {
    platform::set_debug_sink(nullptr);
    std::filesystem::remove_all(dir_);
  }

  std::string dir_;
  std::vector<std::string> debug_;
  std::atomic<long long> nowMs_{0};
  OverlayLog::WallClock clock_ = [this] {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(nowMs_.load()));
  };
  void setNow(std::chrono::system_clock::time_point t) {
    nowMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  }
};

TEST_F(OverlayLogTest, LinesCarryStampTagAndCommaSeparatedArguments) {
  OverlayLog log(clock_);
  log.setPath(dir_ + "/1585371073.log");
  setNow(at(k20200328_045113, 7));
  ASSERT_TRUE(log.open());
  log.info("onSlideShowEnd");
  setNow(at(k20200328_045113, 9));
  log.info("showAllWindows m_setLogn, m_bLogin", true, false);
  setNow(at(k20200328_045113 + 1, 123));
  log.info("SlideShowBegin", 3, 10, 1.25, 1.0);
  log.error("JSON解析出错", std::string("Syntax error"));
  setNow(at(k20200328_045113 + 2, 0));
  log.debug("收到ZMQ消息", 1.0 / 3);

  const std::vector<std::string> got = lines(readFile(log.path()));
  ASSERT_EQ(got.size(), 6u);
  // The header names the build's date and time ("Mar 28 2020", "04:51:13").
  EXPECT_TRUE(std::regex_match(got[0], std::regex(R"(2020-03-28 04\.51\.13\.7\[ppt-slidehud-info\],verson=,,,)"
                                                  R"(compile time=,[A-Z][a-z]{2} [ 0-9]\d \d{4}, & ,\d\d:\d\d:\d\d,)")))
      << got[0];
  EXPECT_EQ(got[1], "2020-03-28 04.51.13.7[ppt-slidehud-info],onSlideShowEnd,");
  EXPECT_EQ(got[2], "2020-03-28 04.51.13.9[ppt-slidehud-info],showAllWindows m_setLogn, m_bLogin,1,0,");
  EXPECT_EQ(got[3], "2020-03-28 04.51.14.123[ppt-slidehud-info],SlideShowBegin,3,10,1.25,1,");
  EXPECT_EQ(got[4], "2020-03-28 04.51.14.123[ppt-slidehud-error],JSON解析出错,Syntax error,");
  EXPECT_EQ(got[5], "2020-03-28 04.51.15.0[ppt-slidehud-debug],收到ZMQ消息,0.333333,");

  // The debug output gets the same messages without stamp or newline.
  ASSERT_EQ(debug_.size(), 6u);
  EXPECT_EQ(debug_[1], "[ppt-slidehud-info],onSlideShowEnd,");

  log.setTimestamps(false);
  EXPECT_GT(log.writeLine("raw"), 0u);
  EXPECT_EQ(lines(readFile(log.path())).back(), "raw");
}

TEST_F(OverlayLogTest, BeforeOpenOrWhenOpenFailsLinesReachOnlyTheDebugOutput) {
  OverlayLog log(clock_);
  log.setPath(dir_ + "/early.log");
  log.info("processId", 1234);
  EXPECT_EQ(log.writeLine("x"), 0u);
  EXPECT_EQ(access((dir_ + "/early.log").c_str(), F_OK), -1);
  ASSERT_EQ(debug_.size(), 1u);
  EXPECT_EQ(debug_[0], "[ppt-slidehud-info],processId,1234,");

  log.setPath(dir_ + "/missing-folder/x.log");
  EXPECT_FALSE(log.open());
  EXPECT_FALSE(log.isOpen());
  log.error("still", "debug only");
  EXPECT_EQ(debug_.back(), "[ppt-slidehud-error],still,debug only,");
}

// Past its budget of bytes a second the log leaves lines out, of the file and the
// debug output alike, and the first line of a later second says how many.
TEST_F(OverlayLogTest, AFloodKeepsToTheBudgetAndTheNextSecondNamesWhatWasLeftOut) {
  OverlayLog log(clock_, 1000);
  log.setPath(dir_ + "/flood.log");
  setNow(at(k20200328_045113, 0));
  ASSERT_TRUE(log.open());
  const std::string word(40, 'w');
  for (int i = 0; i < 100; ++i) {
    setNow(at(k20200328_045113, i * 9));  // all within the first second
    log.debug("收到ZMQ消息", word, i);
  }
  const std::string first = readFile(log.path());
  EXPECT_LE(first.size(), 1000u);
  EXPECT_GE(first.size(), 900u);  // the budget is used, not more
  const std::vector<std::string> written = lines(first);
  ASSERT_GE(written.size(), 2u);
  const size_t kept = written.size() - 1;  // besides the header
  EXPECT_EQ(written.back(), "2020-03-28 04.51.13." + std::to_string((kept - 1) * 9) + "[ppt-slidehud-debug],收到ZMQ消息," +
                                word + "," + std::to_string(kept - 1) + ",");
  EXPECT_EQ(debug_.size(), written.size());

  setNow(at(k20200328_045113 + 1, 0));
  log.info("after");
  const std::vector<std::string> now = lines(readFile(log.path()));
  ASSERT_EQ(now.size(), written.size() + 2);
  const size_t leftOut = 100 - kept;
  EXPECT_TRUE(std::regex_match(now[now.size() - 2], std::regex(R"(2020-03-28 04\.51\.14\.0\[ppt-slidehud-error\],log: )" +
                                                                   std::to_string(leftOut) + R"( lines \(\d+ bytes\) left out, )"
                                                                   R"(more than 1000 bytes in a second,)")))
      << now[now.size() - 2];
  EXPECT_EQ(now.back(), "2020-03-28 04.51.14.0[ppt-slidehud-info],after,");
}

int openDescriptorsOn(const std::string& path) {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (dirent* entry = readdir(fds)) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == path) ++count;
  }
  closedir(fds);
  return count;
}

TEST_F(OverlayLogTest, OpeningAnotherFileClosesTheFirst) {
  OverlayLog log(clock_);
  const std::string first = dir_ + "/1.log";
  const std::string second = dir_ + "/2.log";
  log.setPath(first);
  ASSERT_TRUE(log.open());
  log.info("one");
  EXPECT_EQ(openDescriptorsOn(first), 1);

  log.setPath(second);
  ASSERT_TRUE(log.open());
  log.info("two");
  EXPECT_EQ(openDescriptorsOn(first), 0);
  EXPECT_EQ(openDescriptorsOn(second), 1);
  EXPECT_EQ(lines(readFile(first)).size(), 2u);
  EXPECT_EQ(lines(readFile(second)).back(), "1970-01-01 00.00.00.0[ppt-slidehud-info],two,");

  // Opening the same file again appends.
  ASSERT_TRUE(log.open());
  EXPECT_EQ(lines(readFile(second)).size(), 3u);
}

TEST_F(OverlayLogTest, ConcurrentCallersWriteWholeLines) {
  platform::set_debug_sink(nullptr);
  OverlayLog log(&std::chrono::system_clock::now, SIZE_MAX);  // more than a second's budget
  log.setPath(dir_ + "/busy.log");
  ASSERT_TRUE(log.open());
  constexpr int kThreads = 8, kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) log.info("thread", t, "line", i, std::string(50, static_cast<char>('a' + t)));
    });
  for (auto& th : threads) th.join();

  const std::vector<std::string> got = lines(readFile(log.path()));
  ASSERT_EQ(got.size(), 1u + kThreads * kLines);
  const std::regex whole(R"(\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.\d{1,3}\[ppt-slidehud-info\],thread,(\d),line,(\d+),([a-h])\3{49},)");
  std::vector<int> next(kThreads, 0);
  for (size_t i = 1; i < got.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(got[i], m, whole)) << got[i];
    const int t = std::stoi(m[1]);
    EXPECT_EQ(m[3].str()[0], 'a' + t);
    EXPECT_EQ(std::stoi(m[2]), next[t]++) << "each thread's lines stay in order";
  }
}

}  // namespace
