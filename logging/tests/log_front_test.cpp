#include "logging/log_front.h"

#include <gtest/gtest.h>

#include "logging/tests/log_test_util.h"
#include "testsupport/comma_locale.h"

namespace {

class FrontTest : public ::testing::Test {
 protected:
  void TearDown() override {
    while (*log_instance()) log_release();
    while (*ihwb_log_instance()) ihwb_log_release();
  }
  Log_Cfg_T config(const std::string& file, uint32_t level) {
    Log_Cfg_T cfg(file.c_str(), ("Front Test " + std::to_string(getpid())).c_str(), 0);
    cfg.set_level(level);
    cfg.set_style(0x14);
    cfg.set_head(false);
    return cfg;
  }
  TempDir dir;
};

TEST_F(FrontTest, SecondOpenKeepsTheFirstFile) {
  EXPECT_EQ(0, log_open_file(config(dir.file("first.log"), 15)));
  EXPECT_EQ(0, log_open_file(config(dir.file("second.log"), 15)));
  log_info(*log_instance(), "hello %d", 7);
  log_flush(*log_instance());
  EXPECT_EQ("[INF] hello 7\n", read_file(dir.file("first.log")));
  EXPECT_FALSE(exists(dir.file("second.log")));

  EXPECT_EQ(0, ihwb_log_open_file(config(dir.file("engine.log"), 15)));
  EXPECT_EQ(-1, ihwb_log_open_file(config(dir.file("engine2.log"), 15)));
}

TEST_F(FrontTest, ErrorFlushesAndDebugOutsideTheMaskWritesNothing) {
  ASSERT_EQ(0, log_open_file(config(dir.file("app.log"), 15)));
  Log_App_Logger* logger = *log_instance();
  log_debug(logger, "hidden %s", "x");
  log_verbose(logger, "hidden");
  log_error(logger, "failed: %s", "disk");  // flushed: on disk without a close
  EXPECT_EQ("[ERR] failed: disk\n", read_file(dir.file("app.log")));
  log_warn_w(logger, L"wide %ls %d", L"\u00e9", 3);
  EXPECT_EQ("[ERR] failed: disk\n[WAN] wide \xC3\xA9 3\n", read_file(dir.file("app.log")));
  log_info(nullptr, "a null logger is ignored");
}

// A log is read by tools as well as people: its numbers have a decimal point also
// in a program that runs under a comma-decimal locale.
TEST_F(FrontTest, NumbersHaveADecimalPointUnderACommaLocale) {
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.ok()) << comma.error();
  ASSERT_EQ(0, log_open_file(config(dir.file("app.log"), 15)));
  log_info(*log_instance(), "width %.2f", 6.5);
  log_info_w(*log_instance(), L"width %.2f", 0.25);
  log_flush(*log_instance());
  EXPECT_EQ("[INF] width 6.50\n[INF] width 0.25\n", read_file(dir.file("app.log")));
}

TEST_F(FrontTest, LongMessagesAreCut) {
  ASSERT_EQ(0, log_open_file(config(dir.file("app.log"), 15)));
  const std::string huge(200000, 'z');
  log_error(*log_instance(), "%s", huge.c_str());
  const std::string text = read_file(dir.file("app.log"));
  EXPECT_EQ(Log_App_Flavor::kMaxLine, text.size());
  EXPECT_EQ('\n', text.back());
}

TEST_F(FrontTest, ReleaseClosesOnlyAtTheLastUser) {
  ASSERT_EQ(0, log_open_file(config(dir.file("app.log"), 15)));
  log_acquire();  // a second user holds the logger
  log_release();
  ASSERT_NE(nullptr, *log_instance());
  log_error(*log_instance(), "still open");
  log_release();
  EXPECT_EQ(nullptr, *log_instance());
  EXPECT_EQ("[ERR] still open\n", read_file(dir.file("app.log")));
  // A later open starts again.
  EXPECT_EQ(0, log_open_file(config(dir.file("again.log"), 15)));
  log_error(*log_instance(), "again");
  EXPECT_EQ("[ERR] again\n", read_file(dir.file("again.log")));

  ASSERT_EQ(0, ihwb_log_open_file(config(dir.file("engine.log"), 14)));
  ihwb_log_acquire();
  ihwb_log_release();
  ASSERT_NE(nullptr, *ihwb_log_instance());
  EXPECT_EQ(0, ihwb_log_warn(*ihwb_log_instance(), "w%d", 1));
  ihwb_log_info(*ihwb_log_instance(), "i");
  ihwb_log_release();
  EXPECT_EQ(nullptr, *ihwb_log_instance());
  EXPECT_EQ("[WAN] w1\n[INF] i\n", read_file(dir.file("engine.log")));
}

TEST_F(FrontTest, RelativeFileLandsBesideTheModuleWithCreatedBanner) {
  const std::string folder = "logtest_rel_" + std::to_string(getpid());
  Log_Cfg_T cfg = config(folder + "/app.log", 15);
  cfg.set_head(true);
  ASSERT_EQ(0, log_open_file(cfg));
  log_release();
  const std::string where = module_dir(LOG_MODULE_SELF) + folder;
  const std::string text = read_file(where + "/app.log");
  TempDir::remove_all(where);
  EXPECT_NE(std::string::npos, text.find("\tCreated-Time:\t"));
  EXPECT_NE(std::string::npos, text.find(" End-Time: "));
}

TEST_F(FrontTest, WithoutSettingsFileTheRecordIsKept) {
  Log_Cfg_T cfg = config(dir.file("app.log"), 15);
  cfg.set_flush(true);
  ASSERT_EQ(0, log_open_file(cfg));
  EXPECT_TRUE((*log_instance())->config().flush());
  log_info(*log_instance(), "on disk at once");
  EXPECT_EQ("[INF] on disk at once\n", read_file(dir.file("app.log")));
}

TEST_F(FrontTest, SettingsFileOverlaysTheRecord) {
  const std::string ini = dir.file("log.ini");
  write_file(ini, "[app]\nlevel=debug\nstyle=none\n");
  ASSERT_EQ(0, log_open_file(config(dir.file("app.log"), 15), ini.c_str(), "app"));
  log_debug(*log_instance(), "debug %s", "shown");
  log_flush(*log_instance());
  EXPECT_EQ("debug shown", read_file(dir.file("app.log")));
}

}  // namespace
