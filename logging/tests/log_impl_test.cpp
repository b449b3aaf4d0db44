#include "logging/log_impl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <sys/wait.h>
#include <thread>

#include "logging/tests/log_test_util.h"
#include "platform/debug_sink.h"
#include "platform/paths.h"

namespace {

const std::string kRule(61, '=');

// A logger on a file in a scratch folder, with fixed time and ids.
class LoggerTest : public ::testing::Test {
 protected:
  // Fixed when the fixture is made, so forked children share the lock name.
  const std::string title_ = "Logger Test " + std::to_string(getpid());
  const std::string& title() const { return title_; }

  Log_Cfg_T config(uint32_t style, uint32_t level = 0xFFFFFFFFu, bool head = false) {
    Log_Cfg_T cfg(path.c_str(), title().c_str(), 0);
    cfg.set_style(style);
    cfg.set_level(level);
    cfg.set_head(head);
    return cfg;
  }

  void open(Log_App_Logger& logger, const Log_Cfg_T& cfg) {
    logger.set_env(&env);
    ASSERT_EQ(0, logger.open(cfg, nullptr, 0));
  }

  std::string contents() { return read_file(path); }

  std::vector<std::string> copies() {
    std::vector<std::string> names;
    list_files(dir.path(), "app_*.log", names, false);
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
  std::string path = dir.file("app.log");
  FakeEnv env;
};

struct GoldenCase {
  uint32_t style;
  uint32_t level;
  const char* subject;
  const char* text;
  const char* line;
};

TEST_F(LoggerTest, GoldenLines) {
  const GoldenCase cases[] = {
      {126, 8, nullptr, "text", "[24/01/02-10:11:12 345][INF][Px1a2c][Tx0b40] text\n"},
      {61, 4, nullptr, "text", "[10:11:12 345][WAN][Tx0b40] text\n"},
      {61, 2, "netio12345xx", "cut", "[10:11:12 345][ERR][Tx0b40][netio123] cut\n"},
      {61, 16, "ab", "pad", "[10:11:12 345][VBS][Tx0b40][ab      ] pad\n"},
      {0x14, 32, nullptr, "ends\r", "[DBG] ends\r"},       // no newline after "\r"
      {0x14, 32, nullptr, "ends\n", "[DBG] ends\n"},       // no second newline
      {0x04, 1, nullptr, "no newline", "[CRT] no newline"},
      {LOG_STYLE_NONE, 8, "subj", "bare", "bare"},          // style 256: no prefix at all
      {0x03, 8, nullptr, "long wins", "[24/01/02-10:11:12 345] long wins"},
  };
  for (const GoldenCase& c : cases) {
    unlink(path.c_str());
    env.tick = 5000;
    Log_App_Logger logger;
    open(logger, config(c.style));
    env.tick = 5345;
    EXPECT_EQ(0, logger.log_msg_i(c.subject, c.level, 0, c.text));
    logger.close();
    EXPECT_EQ(c.line, contents()) << c.text;
  }
}

TEST_F(LoggerTest, WideLinesAreUtf8AndStyleArgumentOverrides) {
  Log_App_Logger logger;
  open(logger, config(126));
  env.tick = 5007;
  logger.log_msg_i_w(L"w\u00e9", 8, 0x24, L"\u4e2d\u6587");
  logger.log_msg(4, "narrow");
  logger.close();
  EXPECT_EQ(
      "[INF][w\xC3\xA9      ] \xE4\xB8\xAD\xE6\x96\x87"
      "[24/01/02-10:11:12 007][WAN][Px1a2c][Tx0b40] narrow\n",
      contents());
}

TEST_F(LoggerTest, LevelTags) {
  Log_App_Logger logger;
  const std::pair<uint32_t, const char*> tags[] = {
      {0, "CRT"},  {1, "CRT"},  {2, "ERR"},   {3, "WAN"},   {4, "WAN"},   {5, "INF"},
      {8, "INF"},  {9, "VBS"},  {16, "VBS"},  {17, "DBG"},  {32, "DBG"},  {33, "PRF"},
      {64, "PRF"}, {65, "TRC"}, {128, "TRC"}, {256, "SPK"}, {257, "UNK"}, {0x80000000u, "UNK"}};
  for (const auto& t : tags) EXPECT_STREQ(t.second, logger.level_name(t.first)) << t.first;
  char hex[16];
  EXPECT_STREQ("      ff", logger.format_hex(255, hex, sizeof hex));
  EXPECT_TRUE(logger.subject_enabled(40));
}

TEST_F(LoggerTest, FilteringByMaskIncludeAndExclude) {
  Log_Cfg_T cfg = config(LOG_STYLE_NONE | 0, 15);
  cfg.set_style(0x30);  // newline and subject
  cfg.add_include("net");
  cfg.add_exclude("noise");
  Log_App_Logger logger;
  open(logger, cfg);
  EXPECT_EQ(15, logger.log_msg_i("net", 32, 0, "debug is not in the mask"));
  logger.log_msg_i("netio", 8, 0, "dropped: subject is not equal, text lacks the word");
  logger.log_msg_i("netio", 8, 0, "kept: the text names net");
  logger.log_msg_i("net", 8, 0, "kept: subject equal");
  logger.log_msg_i("net", 8, 0, "dropped: noise");
  logger.log_msg_i(nullptr, 8, 0, "network kept");
  logger.close();
  EXPECT_EQ(
      "[netio   ] kept: the text names net\n[net     ] kept: subject equal\nnetwork kept\n",
      contents());

  Log_Cfg_T off = config(126);
  off.set_output(0);
  Log_App_Logger silent;
  open(silent, off);
  EXPECT_EQ(0, silent.log_msg(8, "nothing"));
  EXPECT_FALSE(exists(path.substr(0, path.size() - 4) + "_x"));
}

TEST_F(LoggerTest, BannersFrameTheFile) {
  Log_App_Logger logger;
  open(logger, config(126, 15, true));
  logger.log_msg(8, "body");
  ASSERT_EQ(0, logger.open(config(126, 15, true), nullptr, 0));  // reopen: End, then Created
  logger.close();
  const std::string exe = platform::program_path();
  const std::string version = file_version_text();
  const std::string head = kRule + "\n\tKestrum log file\n\tSubject:\t" + title() +
                           "\n\tCreated-Time:\t24/01/02-10:11:12 000\n\tApplication:\t" + exe +
                           "\n\tPID: 6700 (0x1a2c) Version: " + version + "\n" + kRule + "\n";
  const std::string tail = kRule + "\n\t" + title() +
                           " End-Time: 24/01/02-10:11:12 000\n\tPID: 6700 (0x1a2c)\n" + kRule + "\n";
  EXPECT_EQ(head + "[24/01/02-10:11:12 000][INF][Px1a2c][Tx0b40] body\n" + tail + head + tail,
            contents());

  Log_Cfg_T quiet = config(126, 15, true);
  quiet.set_style(LOG_STYLE_NONE);  // no banners either
  unlink(path.c_str());
  open(logger, quiet);
  logger.log_msg(8, "x");
  logger.close();
  EXPECT_EQ("x", contents());
}

TEST_F(LoggerTest, EngineBannerIsTheLongForm) {
  Log_Engine_Logger logger;
  logger.set_env(&env);
  ASSERT_EQ(0, logger.open(config(126, 15, true), nullptr, 0));
  logger.close();
  const std::vector<std::string> lines = lines_of(contents());
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ("\tSubject :    " + title(), lines[2]);
  EXPECT_EQ("\tCreated-Time :    24/01/02-10:11:12 000", lines[3]);
  EXPECT_EQ(0u, lines[4].find("\tApplication: " + platform::program_path() + " "));
  EXPECT_EQ("\tModule:        ", lines[5]);
}

TEST_F(LoggerTest, RotationKeepsTheFirstAndNewestCopies) {
  Log_Cfg_T cfg = config(LOG_STYLE_NONE);
  cfg.set_maxsize(65536);
  cfg.set_maxcount(2);
  Log_App_Logger logger;
  open(logger, cfg);
  const std::string chunk(1000, 'x');
  for (int rotation = 1; rotation <= 3; ++rotation) {
    // Fill the live file to 65,000 bytes; the next line does not fit and rotates.
    for (int i = rotation == 1 ? 0 : 1; i < 65; ++i) logger.log_msg(8, chunk.c_str());
    env.advance_ms(1000);  // each copy gets its own second
    std::string marker = "r" + std::to_string(rotation);
    marker.resize(1000, '.');
    logger.log_msg(8, marker.c_str());
  }
  logger.close();
  const std::vector<std::string> names = copies();
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ(dir.file("app_2024-01-02_10-11-13.log"), names[0]);  // the first copy stays
  EXPECT_EQ(dir.file("app_2024-01-02_10-11-15.log"), names[1]);  // the second was pruned
  EXPECT_EQ(std::string(65000, 'x'), read_file(names[0]));
  EXPECT_EQ(0u, read_file(names[1]).find("r2."));
  EXPECT_EQ(0u, contents().find("r3."));
}

TEST_F(LoggerTest, TwoRotationsInOneSecondKeepBothCopies) {
  Log_Cfg_T cfg = config(LOG_STYLE_NONE);
  cfg.set_maxsize(65536);
  cfg.set_maxcount(0);
  Log_App_Logger logger;
  open(logger, cfg);
  for (int i = 0; i < 65; ++i) logger.log_msg(8, std::string(1000, 'a').c_str());
  for (int i = 0; i < 65; ++i) logger.log_msg(8, std::string(1000, 'b').c_str());  // rotates
  logger.log_msg(8, std::string(600, 'c').c_str());  // rotates again within the same second
  logger.close();
  const std::vector<std::string> names = copies();
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ(dir.file("app_2024-01-02_10-11-12.log"), names[0]);
  EXPECT_EQ(dir.file("app_2024-01-02_10-11-12_001.log"), names[1]);
  EXPECT_EQ(std::string(65000, 'a'), read_file(names[0]));
  EXPECT_EQ(std::string(65000, 'b'), read_file(names[1]));
  EXPECT_EQ(std::string(600, 'c'), contents());
}

TEST_F(LoggerTest, CopyOfAFileWithoutExtensionStaysInItsFolder) {
  mkdir(dir.file("logs.d").c_str(), 0755);
  path = dir.file("logs.d/app");
  Log_Cfg_T cfg = config(LOG_STYLE_NONE);
  cfg.set_maxsize(65536);
  Log_App_Logger logger;
  open(logger, cfg);
  for (int i = 0; i < 66; ++i) logger.log_msg(8, std::string(1000, 'x').c_str());
  logger.close();
  EXPECT_TRUE(exists(dir.file("logs.d/app_2024-01-02_10-11-12.log")));
}

TEST_F(LoggerTest, OpenLeavesTheProcessLocaleAlone) {
  const std::string before = setlocale(LC_ALL, nullptr);
  for (const char* locale : {".ACP", "empty", "null", "C.UTF-8", "skip"}) {
    Log_Cfg_T cfg = config(126);
    cfg.set_locale(locale);
    Log_App_Logger logger;
    open(logger, cfg);
    logger.close();
    EXPECT_EQ(before, setlocale(LC_ALL, nullptr)) << locale;
  }
}

TEST_F(LoggerTest, OverwriteRotationRestartsWithContinuedBanner) {
  Log_Cfg_T cfg = config(126, 0xFFFFFFFFu, true);
  cfg.set_maxsize(65536);
  cfg.set_overwrite(true);
  Log_App_Logger logger;
  open(logger, cfg);
  const std::string chunk(2000, 'x');
  for (int i = 0; i < 40; ++i) logger.log_msg(8, chunk.c_str());
  logger.flush();
  EXPECT_TRUE(copies().empty());
  const std::vector<std::string> lines = lines_of(contents());
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ("\tContinued-Time:\t24/01/02-10:11:12 000", lines[3]);
  EXPECT_LT(contents().size(), 65536u);
}

TEST_F(LoggerTest, SettingsReloadAtMostEveryTenSeconds) {
  const std::string ini = dir.file("log.ini");
  write_file(ini, "[logger]\nlevel=7\nstyle=none\n");
  Log_Cfg_T cfg = config(LOG_STYLE_NONE);
  cfg.read_settings(nullptr, ini.c_str());
  Log_App_Logger logger;
  open(logger, cfg);
  logger.log_msg(32, "a");  // first check: unchanged, debug filtered
  write_file(ini, "[logger]\nlevel=debug\nstyle=none\nflush=1\n");
  ASSERT_TRUE(set_mtime(ini, 2000000000));
  env.wall += 5;
  logger.log_msg(32, "b");  // within ten seconds: not examined
  env.wall += 6;
  logger.log_msg(32, "c");  // re-read: level 63, flushed at once
  EXPECT_EQ("c", contents());
  EXPECT_EQ(63u, logger.config().console_level());
  logger.close();
}

TEST_F(LoggerTest, EncodedLinesAndRawWrites) {
  Log_Cfg_T cfg = config(LOG_STYLE_NONE);
  cfg.set_encode(0x5A);
  Log_App_Logger logger;
  open(logger, cfg);
  logger.log_msg(8, "ab");
  EXPECT_EQ(2, logger.write_raw("cd", 2));
  logger.close();
  EXPECT_EQ(std::string({'a' ^ 0x5A, 'b' ^ 0x5A, '\0', 'c' ^ 0x5A, 'd' ^ 0x5A}), contents());

  Log_App_Logger closed;
  EXPECT_EQ(-1, closed.write_raw("x", 1));
  EXPECT_EQ(-1, closed.lock(-1));
}

TEST_F(LoggerTest, DebuggerOutputAndRule) {
  std::vector<std::string> seen;
  platform::set_debug_sink([&](const std::string& s) { seen.push_back(s); });
  Log_Cfg_T cfg = config(0x14);
  cfg.set_output(LOG_OUTPUT_FILE | LOG_OUTPUT_DEBUGGER);
  Log_App_Logger logger;
  open(logger, cfg);
  logger.log_msg(2, "to both");
  logger.write_rule('-');
  logger.close();
  platform::set_debug_sink(nullptr);
  EXPECT_EQ(std::vector<std::string>{"[ERR] to both\n"}, seen);
  EXPECT_EQ("[ERR] to both\n" + std::string(80, '-') + "\n", contents());
}

TEST_F(LoggerTest, UnopenableFileIsReportedAndSkipped) {
  Log_Cfg_T cfg = config(126);
  cfg.set_file(dir.file("plain").c_str());
  write_file(dir.file("plain"), "");
  cfg.set_file(dir.file("plain/sub.log").c_str());  // a file stands where the folder should be
  Log_App_Logger logger;
  logger.set_env(&env);
  EXPECT_NE(0, logger.open(cfg, nullptr, 0));
  EXPECT_EQ(0, logger.log_msg(8, "goes nowhere"));
  logger.close();
}

TEST_F(LoggerTest, SharedOutputLendsFileAndLock) {
  Log_App_Logger owner;
  open(owner, config(0x14));
  Log_Engine_Logger borrower;
  borrower.set_env(&env);
  Log_Cfg_T cfg = config(0x14);
  ASSERT_EQ(0, borrower.open(cfg, owner.output(), 0));
  borrower.log_msg(4, "from the borrower");
  owner.log_msg(8, "from the owner");
  borrower.close();  // does not close the lent file
  owner.log_msg(8, "still open");
  owner.close();
  EXPECT_EQ("[WAN] from the borrower\n[INF] from the owner\n[INF] still open\n", contents());
}

TEST_F(LoggerTest, ThreadsWriteWholeLines) {
  Log_App_Logger logger;
  open(logger, config(0x18));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&logger, t] {
      const std::string body(37 * (t + 1), static_cast<char>('a' + t));
      for (int i = 0; i < 500; ++i) logger.log_msg(8, body.c_str());
    });
  for (auto& t : threads) t.join();
  logger.close();
  const std::vector<std::string> lines = lines_of(contents());
  ASSERT_EQ(2000u, lines.size());
  for (const std::string& line : lines) {
    ASSERT_EQ(0u, line.find("[Tx0b40] ")) << line;
    const std::string body = line.substr(9);
    const int t = body[0] - 'a';
    ASSERT_EQ(std::string(37 * (t + 1), body[0]), body);
  }
}

TEST_F(LoggerTest, ProcessesAppendWholeLinesToOneFile) {
  constexpr int kProcesses = 4;
  constexpr int kLines = 400;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    if (child == 0) {
      Log_App_Logger logger;  // own lock object, shared by name
      FakeEnv own;
      own.fake_pid = 100 + p;
      logger.set_env(&own);
      if (logger.open(config(0x50), nullptr, 0) != 0) _exit(2);
      for (int i = 0; i < kLines; ++i) {
        // Lengths vary up to several kilobytes so lines cross buffer sizes.
        const std::string body((i * 131 + p * 977) % 7000 + 1, static_cast<char>('a' + p));
        logger.log_msg(8, body.c_str());
      }
      logger.close();
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t c : children) {
    int status = 0;
    waitpid(c, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> lines = lines_of(contents());
  ASSERT_EQ(static_cast<size_t>(kProcesses * kLines), lines.size());
  std::vector<int> counts(kProcesses, 0);
  for (const std::string& line : lines) {
    ASSERT_EQ(0u, line.find("[Px006")) << line.substr(0, 40);
    const int p = line[6] - '4';
    ASSERT_TRUE(p >= 0 && p < kProcesses) << line.substr(0, 40);
    const std::string body = line.substr(9);
    ASSERT_EQ(std::string(body.size(), static_cast<char>('a' + p)), body);
    const int i = counts[p]++;
    ASSERT_EQ(static_cast<size_t>((i * 131 + p * 977) % 7000 + 1), body.size());
  }
}

TEST_F(LoggerTest, ProcessesRotatingOneFileLoseNoLine) {
  constexpr int kProcesses = 4;
  constexpr int kLines = 100000;
  Log_Cfg_T cfg = config(0x50);
  cfg.set_maxsize(65536);
  cfg.set_maxcount(0);
  cfg.set_flush(true);
  int start[2];
  ASSERT_EQ(0, pipe(start));
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    if (child == 0) {
      Log_App_Logger logger;
      FakeEnv own;
      own.fake_pid = 100 + p;
      logger.set_env(&own);
      if (logger.open(cfg, nullptr, 0) != 0) _exit(2);
      // All writers start together once the parent closes the pipe.
      close(start[1]);
      char byte;
      if (read(start[0], &byte, 1) != 0) _exit(3);
      for (int i = 0; i < kLines; ++i) logger.log_msg(8, ("line " + std::to_string(i)).c_str());
      logger.close();
      _exit(0);
    }
    children.push_back(child);
  }
  close(start[0]);
  close(start[1]);
  for (pid_t c : children) {
    int status = 0;
    waitpid(c, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> files = copies();
  EXPECT_GT(files.size(), 10u);  // it did rotate, many times over
  files.push_back(path);
  std::vector<std::vector<char>> seen(kProcesses, std::vector<char>(kLines, 0));
  size_t total = 0;
  for (const std::string& file : files) {
    for (const std::string& line : lines_of(read_file(file))) {
      const int p = line.size() > 7 ? line[6] - '4' : -1;
      ASSERT_TRUE(p >= 0 && p < kProcesses && line.compare(0, 6, "[Px006") == 0 &&
                  line.compare(7, 7, "] line ") == 0)
          << file << ": " << line;
      const int i = std::stoi(line.substr(14));
      ASSERT_TRUE(i >= 0 && i < kLines) << line;
      ASSERT_EQ(0, seen[p][i]) << "twice: " << line;
      seen[p][i] = 1;
      ++total;
    }
  }
  EXPECT_EQ(static_cast<size_t>(kProcesses * kLines), total);
}

}  // namespace
