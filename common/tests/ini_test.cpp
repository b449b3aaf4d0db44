#include <gtest/gtest.h>

#include "common/cm_file.h"
#include "common/cm_ini.h"
#include "temp_dir.h"
#include "testsupport/comma_locale.h"

namespace {

class CmIni : public testing::Test {
 protected:
  void load(const std::string& text) {
    std::string path = tmp_ / "test.ini";
    ASSERT_EQ(cm_write_text_file(text, path.c_str(), "assic"), 1);
    ASSERT_TRUE(ini_.load(path.c_str()));
  }
  TempDir tmp_;
  CCmIniFile ini_;
};

TEST_F(CmIni, ReadsSectionsKeysAndValues) {
  load("top=dropped\r\n"
       "  [ Net ]  # x\r\n"
       "port = 8080 ;\r\n"
       "name = a;b\r\n"
       "url = x#y\r\n"
       "path=\r\n"
       "_key=1\r\n"
       "=1\r\n"
       "key value\r\n"
       "key two = spaced\r\n"
       "; comment=1\r\n"
       "# comment=2\r\n"
       "[bad ; header]\r\n"
       "mode=first\r\n"
       "[other]\r\n"
       "mode=other\r\n"
       "[net]\r\n"
       "mode=second\r\n"
       "[]\n"
       "empty=yes");  // last line without a line feed
  EXPECT_STREQ(ini_.get_string("Net", "port"), "8080");
  EXPECT_STREQ(ini_.get_string("NET", "Name"), "a;b");
  EXPECT_STREQ(ini_.get_string("net", "url"), "x");
  EXPECT_STREQ(ini_.get_string("net", "path"), "");
  EXPECT_STREQ(ini_.get_string("net", "key two"), "spaced");
  EXPECT_STREQ(ini_.get_string("net", "mode"), "second");
  EXPECT_STREQ(ini_.get_string("other", "mode"), "other");
  EXPECT_STREQ(ini_.get_string("", "empty"), "yes");
  EXPECT_EQ(ini_.get_string("net", "_key"), nullptr);
  EXPECT_EQ(ini_.get_string("net", "key value"), nullptr);
  EXPECT_EQ(ini_.get_string("net", "comment"), nullptr);
  EXPECT_EQ(ini_.get_string("net", "top"), nullptr);
  EXPECT_EQ(ini_.get_string("bad", "mode"), nullptr);
  EXPECT_EQ(ini_.get_string(nullptr, "mode"), nullptr);
  EXPECT_EQ(ini_.get_string("net", nullptr), nullptr);
}

TEST_F(CmIni, TypedGetters) {
  load("[v]\nint=12abc\nneg=-5\nshort=70000\nd=1.5\ndx=1.5x\nt=TRUE\nf=0\ny=yes\n");
  EXPECT_EQ(ini_.get_int("v", "int", 7), 12);
  EXPECT_EQ(ini_.get_int("v", "neg", 7), -5);
  EXPECT_EQ(ini_.get_int("v", "missing", 7), 7);
  EXPECT_EQ(ini_.get_uint("v", "int", 7), 12u);
  EXPECT_EQ(ini_.get_short("v", "neg", 7), -5);
  EXPECT_EQ(ini_.get_short("v", "y", 7), 7);
  EXPECT_DOUBLE_EQ(ini_.get_double("v", "d", 0), 1.5);
  EXPECT_DOUBLE_EQ(ini_.get_double("v", "dx", 9), 9);
  EXPECT_TRUE(ini_.get_bool("v", "t", false));
  EXPECT_FALSE(ini_.get_bool("v", "f", true));
  EXPECT_TRUE(ini_.get_bool("v", "y", true));
  EXPECT_FALSE(ini_.get_bool("v", "y", false));
}

// The file's numbers have a decimal point whatever the user's locale.
TEST_F(CmIni, DecimalsReadTheSameUnderACommaLocale) {
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.ok()) << comma.error();
  load("[v]\nd=1.5\nsmall=0.25\ncomma=1,5\n");
  EXPECT_DOUBLE_EQ(ini_.get_double("v", "d", 0), 1.5);
  EXPECT_DOUBLE_EQ(ini_.get_double("v", "small", 0), 0.25);
  EXPECT_DOUBLE_EQ(ini_.get_double("v", "comma", 9), 9);
}

TEST_F(CmIni, ReloadClearsAndSetValueWritesCurrentSection) {
  load("[a]\nk=1\n");
  ini_.set_value("ignored", "x");  // current: a
  EXPECT_STREQ(ini_.get_string("a", "ignored"), "x");
  ini_.select_section("New");
  ini_.set_value("k", "2");
  ini_.set_value("K", "3");
  EXPECT_STREQ(ini_.get_string("new", "k"), "3");
  EXPECT_FALSE(ini_.load((tmp_ / "missing.ini").c_str()));
  EXPECT_EQ(ini_.get_string("a", "k"), nullptr);  // cleared before the failed open
  ini_.set_value("k", "4");                       // no current section: nothing
  EXPECT_EQ(ini_.get_string("a", "k"), nullptr);
  EXPECT_FALSE(ini_.load(nullptr));
}

TEST(CmIniLines, Classifiers) {
  EXPECT_TRUE(cm_ini_is_comment(nullptr));
  EXPECT_TRUE(cm_ini_is_comment(""));
  EXPECT_TRUE(cm_ini_is_comment(";x"));
  EXPECT_FALSE(cm_ini_is_comment("a=1"));
  std::string name, key, value;
  EXPECT_TRUE(cm_ini_parse_section("[ x y ] tail", name));
  EXPECT_EQ(name, "x y");
  EXPECT_FALSE(cm_ini_parse_section(" [x]", name));
  EXPECT_FALSE(cm_ini_parse_section("[x#]", name));
  EXPECT_TRUE(cm_ini_parse_key_value("k =  v ;; ", key, value));
  EXPECT_EQ(key, "k");
  EXPECT_EQ(value, "v");
  EXPECT_FALSE(cm_ini_parse_key_value(" k=v", key, value));
}

TEST(CmIniInstance, IsProcessWide) { EXPECT_EQ(&CCmIniFile::instance(), &CCmIniFile::instance()); }

}  // namespace
