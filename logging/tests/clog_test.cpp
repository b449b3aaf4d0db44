#include "logging/clog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cctype>
#include <thread>

#include "logging/tests/log_test_util.h"
#include "testsupport/comma_locale.h"

namespace {

// Polls until `ready` holds (at most a few seconds; normally a few milliseconds).
template <class F>
bool wait_until(F ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// "[YYYY-MM-DD hh:mm:ss.mmm] " followed by `rest`.
bool stamped(const std::string& line, const std::string& rest) {
  const std::string shape = "[dddd-dd-dd dd:dd:dd.ddd] ";
  if (line.size() != shape.size() + rest.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                    : line[i] == shape[i];
    if (!ok) return false;
  }
  return line.compare(shape.size(), std::string::npos, rest) == 0;
}

class CLogTest : public ::testing::Test {
 protected:
  CLog::Options options(int32_t size_limit = 1 << 20, int32_t count = 10) {
    CLog::Options o;
    o.size_limit = size_limit;
    o.file_count = count;
    o.clock = &clock;
    o.poll_ms = 2;
    return o;
  }
  std::string base() const { return dir.file("t"); }
  std::string file(int n) const { return base() + "_" + std::to_string(n) + ".log"; }

  TempDir dir;
  platform::FakeClock clock{1000000};
};

TEST_F(CLogTest, LineFormatLevelsAndTruncation) {
  {
    CLog log(base().c_str(), options());
    EXPECT_EQ(0, log.debug("page %d", 3));
    EXPECT_EQ(0, log.warn("ends in newline\n"));
    EXPECT_EQ(0, log.error("%s", ""));  // a format that gives an empty text still makes a line
    EXPECT_EQ(0, log.print("plain"));
    EXPECT_EQ(0, log.debug("%s", ""));
    const char* empty = "";
    EXPECT_EQ(0, log.debug(empty));  // empty format: nothing
    log.set_level(2);
    EXPECT_EQ(0, log.debug("dropped"));
    EXPECT_EQ(0, log.warn("kept"));
    log.set_level(4);
    EXPECT_EQ(0, log.error("dropped too"));
    EXPECT_EQ(0, log.print("print ignores the level"));
    log.set_level(1);
    EXPECT_EQ(0, log.debug("%s", std::string(20000, 'x').c_str()));
  }  // the destructor writes what is pending
  const std::vector<std::string> lines = lines_of(read_file(file(0)));
  const char* expected[] = {"Debug:page 3", "Warn:ends in newline", "Error:", "plain",
                            "Debug:", "Warn:kept", "print ignores the level"};
  ASSERT_EQ(8u, lines.size());
  for (size_t i = 0; i < 7; ++i)
    EXPECT_TRUE(stamped(lines[i], expected[i])) << lines[i];
  EXPECT_EQ(10239u, lines[7].size());  // with its newline: 10,240 bytes
  EXPECT_EQ(std::string::npos, lines[7].find_first_not_of('x', 34));
}

// The numbers of a line have a decimal point also under a comma-decimal locale.
TEST_F(CLogTest, NumbersHaveADecimalPointUnderACommaLocale) {
  testsupport::CommaLocale comma;  // before the writer thread starts
  ASSERT_TRUE(comma.ok()) << comma.error();
  {
    CLog log(base().c_str(), options());
    EXPECT_EQ(0, log.debug("offsetX=%f", 6.5));
  }
  const std::vector<std::string> lines = lines_of(read_file(file(0)));
  ASSERT_EQ(1u, lines.size());
  EXPECT_TRUE(stamped(lines[0], "Debug:offsetX=6.500000")) << lines[0];
}

TEST_F(CLogTest, BatchesBySizeOrThreeSeconds) {
  CLog log(base().c_str(), options());
  log.debug("first");  // the last write was long ago: goes out at once
  ASSERT_TRUE(wait_until([&] { return read_file(file(0)).find("first") != std::string::npos; }));
  log.debug("second");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // many writer rounds
  EXPECT_EQ(std::string::npos, read_file(file(0)).find("second"));
  clock.advance(2999);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(std::string::npos, read_file(file(0)).find("second"));
  clock.advance(1);
  ASSERT_TRUE(wait_until([&] { return read_file(file(0)).find("second") != std::string::npos; }));
  log.debug("%s", std::string(1100, 'b').c_str());  // a full batch does not wait
  EXPECT_TRUE(wait_until([&] { return read_file(file(0)).find("bbbb") != std::string::npos; }));
}

TEST_F(CLogTest, RingOfFilesSkipsFullAndTruncatesAfterWrap) {
  write_file(file(0), std::string(200, 'f'));  // left full by an earlier run
  write_file(file(1), "old\n");                // continued until the first wrap
  CLog log(base().c_str(), options(100, 3));
  const std::string text[] = {std::string(1100, '1'), std::string(1100, '2'),
                              std::string(1100, '3'), std::string(1100, '4')};
  const int lands_in[] = {1, 2, 0, 1};
  for (int i = 0; i < 4; ++i) {
    log.print("%s", text[i].c_str());
    ASSERT_TRUE(wait_until([&] {
      return read_file(file(lands_in[i])).find(text[i]) != std::string::npos;
    })) << i;
  }
  EXPECT_EQ(0u, read_file(file(1)).find('['));   // truncated when reopened after the wrap
  EXPECT_EQ(0u, read_file(file(0)).find('['));
  EXPECT_NE(std::string::npos, read_file(file(2)).find(text[1]));
  EXPECT_EQ(1u, lines_of(read_file(file(0))).size());
}

TEST_F(CLogTest, DestructionDrainsPendingText) {
  {
    CLog log(base().c_str(), options());
    log.debug("a");
    ASSERT_TRUE(wait_until([&] { return !read_file(file(0)).empty(); }));
    log.debug("last words");  // clock frozen: only the destructor writes this
  }
  EXPECT_NE(std::string::npos, read_file(file(0)).find("Debug:last words"));
}

TEST_F(CLogTest, FolderIsResolvedOnce) {
  char before[4096];
  ASSERT_NE(nullptr, getcwd(before, sizeof before));
  TempDir other;
  ASSERT_EQ(0, chdir(dir.path().c_str()));
  {
    CLog log("./rel", options());
    ASSERT_EQ(0, chdir(other.path().c_str()));
    log.debug("where");
  }
  ASSERT_EQ(0, chdir(before));
  EXPECT_NE(std::string::npos, read_file(dir.file("rel_0.log")).find("where"));
  EXPECT_FALSE(exists(other.file("rel_0.log")));
}

TEST_F(CLogTest, UnopenableFileFallsBackToStandardOutput) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  {
    CLog log(dir.file("missing/t").c_str(), options());
    log.error("to stdout");
  }
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ("Open LOG " + dir.file("missing/t") + "_0.log failed.\n", err);
  EXPECT_NE(std::string::npos, out.find("] Error:to stdout\n"));
}

}  // namespace
