#include "logging/log_cfg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "logging/log_io.h"
#include "logging/tests/log_test_util.h"

namespace {

struct SettingsCase {
  const char* keys;  // lines of the [logger] section
  uint32_t level;
  uint32_t console_level;
  uint32_t style;
  uint32_t maxsize;
};

class SettingsTable : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTable, ReadsWordsNumbersAndFloors) {
  const SettingsCase& c = GetParam();
  TempDir dir;
  const std::string ini = dir.file("log.ini");
  write_file(ini, std::string("[other]\nlevel=1\n[Logger]\n") + c.keys + "\n");
  Log_Cfg_T cfg("app.log", "T", 0);
  ASSERT_EQ(0, cfg.read_settings(nullptr, ini.c_str()));
  EXPECT_EQ(c.level, cfg.level()) << c.keys;
  EXPECT_EQ(c.console_level, cfg.console_level()) << c.keys;
  EXPECT_EQ(c.style, cfg.style()) << c.keys;
  EXPECT_EQ(c.maxsize, cfg.maxsize()) << c.keys;
}

std::string case_name(const ::testing::TestParamInfo<SettingsCase>& info) {
  return "case" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(
    Logger, SettingsTable,
    ::testing::Values(
        // console_level follows level when it is not given
        SettingsCase{"level=debug", 63, 63, 255, 0xA00000},
        SettingsCase{"LEVEL = 'Detail'", 63, 63, 255, 0xA00000},
        SettingsCase{"level=0", 0, 0, 255, 0xA00000},
        SettingsCase{"level=none", 0, 0, 255, 0xA00000},
        SettingsCase{"level=010", 8, 8, 255, 0xA00000},  // C octal
        SettingsCase{"level=info\nconsole_level=all", 15, 0xFFFFFFFFu, 255, 0xA00000},
        SettingsCase{"level=15\nconsole_level=3", 15, 3, 255, 0xA00000},
        SettingsCase{"console_level=low", 7, 7, 255, 0xA00000},
        // a style text is compared whole: "long,normal" is no single word
        SettingsCase{"style=Long,Normal", 7, 7, 0, 0xA00000},
        SettingsCase{"style=normal", 7, 7, 126, 0xA00000},
        SettingsCase{"style=simple", 7, 7, 61, 0xA00000},
        SettingsCase{"style=none", 7, 7, 256, 0xA00000},
        SettingsCase{"style=0x80", 7, 7, 128, 0xA00000},
        SettingsCase{"maxsize=1000", 7, 7, 255, 65536},
        SettingsCase{"maxsize=0x200000", 7, 7, 255, 2097152},
        SettingsCase{"maxsize=", 7, 7, 255, 0xA00000}),  // empty is absent
    case_name);

TEST(LogCfg, BooleansAndCharsetFollowTheFile) {
  TempDir dir;
  const std::string ini = dir.file("log.ini");
  write_file(ini, "[logger]\nhead=0\ncharset=3\nmaxcount=5\ntitle=Mine\nfile=x/y.log\n");
  Log_Cfg_T cfg("app.log", "T", 0);
  cfg.set_overwrite(true);  // set in code, lost: the file has no "overwrite"
  cfg.set_flush(true);
  ASSERT_EQ(0, cfg.read_settings(nullptr, ini.c_str()));
  EXPECT_FALSE(cfg.overwrite());
  EXPECT_FALSE(cfg.flush());
  EXPECT_FALSE(cfg.head());
  EXPECT_EQ(0, cfg.charset());  // outside 0..2: ignored
  EXPECT_EQ(5, cfg.maxcount());
  EXPECT_STREQ("Mine", cfg.title());
  EXPECT_STREQ("x/y.log", cfg.file());
  EXPECT_EQ(ini, cfg.config_source());

  write_file(ini, "[logger]\noverwrite=1\nflush=0x1\ncharset=2\n");
  Log_Cfg_T again("app.log", "T", 0);
  again.set_head(false);
  again.read_settings(nullptr, ini.c_str());
  EXPECT_TRUE(again.overwrite());
  EXPECT_TRUE(again.flush());
  EXPECT_FALSE(again.head());  // absent: kept
  EXPECT_EQ(2, again.charset());
}

TEST(LogCfg, MissingFileReadsAsEmpty) {
  TempDir dir;
  Log_Cfg_T cfg("app.log", "T", 0);
  cfg.set_overwrite(true);
  cfg.set_level(15);
  EXPECT_EQ(0, cfg.read_settings("logger", dir.file("none.ini").c_str()));
  EXPECT_FALSE(cfg.overwrite());
  EXPECT_EQ(15u, cfg.level());
  EXPECT_EQ(0, cfg.config_mtime());
}

TEST(LogCfg, WordListsSplitTrimAndAccumulate) {
  EXPECT_EQ((std::vector<std::string>{"net", "a b", "'x;y'", "\"q,r\""}),
            log_split_words(" net ;\t a b ,, 'x;y' ;\"q,r\";"));

  TempDir dir;
  const std::string ini = dir.file("log.ini");
  write_file(ini, "[logger]\ninclude=net;disk\nexclude=noise\n");
  Log_Cfg_T cfg("app.log", "T", 0);
  cfg.read_settings(nullptr, ini.c_str());
  cfg.read_settings(nullptr, nullptr);  // from config_source: appended again
  EXPECT_EQ((std::vector<std::string>{"net", "disk", "net", "disk"}), cfg.include());
  EXPECT_EQ((std::vector<std::string>{"noise", "noise"}), cfg.exclude());
}

TEST(LogCfg, ConstructionCopyAndMerge) {
  Log_Cfg_T binary("a.log", "T", 3);
  EXPECT_EQ(256u, binary.style());
  EXPECT_EQ(255u, Log_Cfg_T("a.log", "T", 2).style());
  EXPECT_EQ(1u, Log_Cfg_T("a.log", "T", 0).output());
  EXPECT_EQ(0u, Log_Cfg_T("a.log", "T", 0, 0).output());

  Log_Cfg_T mine("mine.log", "Mine", 0);
  mine.add_include("keep");
  mine.set_encode(0x5A);
  Log_Cfg_T other("other.log", "Other", 1);
  other.set_level(63);
  other.set_maxcount(3);
  other.set_start(100, 7);
  mine.merge_from(&other);
  mine.merge_from(nullptr);
  EXPECT_STREQ("other.log", mine.file());
  EXPECT_EQ(63u, mine.level());
  EXPECT_EQ(3, mine.maxcount());
  EXPECT_EQ(1, mine.mode());
  EXPECT_EQ(100, mine.start_time());
  EXPECT_EQ(0u, mine.encode());
  EXPECT_EQ(std::vector<std::string>{"keep"}, mine.include());

  Log_Cfg_T copy = mine;
  copy.add_include("more");
  EXPECT_EQ(1u, mine.include().size());  // deep copy
  copy = copy;
  EXPECT_EQ(2u, copy.include().size());
}

TEST(LogCfg, SettingsChangedFollowsTheFileTime) {
  TempDir dir;
  const std::string ini = dir.file("log.ini");
  write_file(ini, "[logger]\nlevel=7\n");
  Log_Cfg_T cfg("app.log", "T", 0);
  cfg.read_settings(nullptr, ini.c_str());
  EXPECT_FALSE(cfg.settings_changed());
  ASSERT_TRUE(set_mtime(ini, 2000000000));
  EXPECT_TRUE(cfg.settings_changed());
  EXPECT_FALSE(cfg.settings_changed());
  unlink(ini.c_str());
  EXPECT_TRUE(cfg.settings_changed());  // gone: time 0
}

TEST(LogCfg, RelativeSettingsFileIsAnchoredAtTheModule) {
  Log_Cfg_T cfg("app.log", "T", 0);
  cfg.read_settings(nullptr, "no-such-settings.ini");
  EXPECT_EQ(module_dir(LOG_MODULE_SELF) + "no-such-settings.ini", cfg.config_source());
  EXPECT_EQ('/', cfg.config_source()[0]);
}

}  // namespace
