// The toolbar's log writers over the application log.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include "logging/log_writers.h"
#include "logging/log_front.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LogWriters, InfoIsFlushedVerboseWaitsAndOtherLevelsReachOnlyStandardOutput) {
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/toolbar.log";
  Log_Cfg_T config(file.c_str(), "Writers Test", 0);
  config.set_level(63);
  ASSERT_EQ(log_open_file(config), 0);

  testing::internal::CaptureStdout();
  logNarrowWriter(8, "info line\n");
  EXPECT_NE(readFile(file).find("info line"), std::string::npos);
  logNarrowWriter(16, "verbose line\n");
  EXPECT_EQ(readFile(file).find("verbose line"), std::string::npos);
  logNarrowWriter(64, "sixty-four\n");
  logWideWriter(2, L"宽 error\n");
  EXPECT_NE(readFile(file).find("宽 error"), std::string::npos);
  const std::string out = testing::internal::GetCapturedStdout();

  log_flush(*log_instance());
  const std::string text = readFile(file);
  EXPECT_NE(text.find("verbose line"), std::string::npos);
  EXPECT_EQ(text.find("sixty-four"), std::string::npos);
  EXPECT_EQ(out, "info line\nverbose line\nsixty-four\n宽 error\n");
  log_release();
}

TEST(LogWriters, WithoutAnOpenLogOnlyStandardOutputIsWritten) {
  testing::internal::CaptureStdout();
  logNarrowWriter(8, "no log yet\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "no log yet\n");
}

}  // namespace
