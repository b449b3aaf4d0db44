// The focus tool's toast, message box and standard-error logger (offscreen; the
// skins are the ones laid out beside the program).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "apps/spotlight/src/spotlight/file_log.h"
#include "apps/spotlight/src/spotlight/msg_box.h"
#include "apps/spotlight/src/spotlight/toast.h"
#include "apps/spotlight/tests/skin_test_util.h"
#include "platform/qt/display_info.h"

namespace {

using spotlight_test::pumpUntil;

class ShippedSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    spotlight_test::app();
    skinwin::PaintManager::setResourcePath(QStringLiteral(SPOTLIGHT_SKIN_DIR));
    platform::DisplayInfo::install(&display_);
  }
  void TearDown() override {
    platform::DisplayInfo::install(nullptr);
    skinwin::PaintManager::setResourcePath(QString());
  }
  platform::FakeDisplayInfo display_;
};

TEST_F(ShippedSkin, ToastSitsAtTheMiddleOfTheWorkAreaAndClosesByItsTimer) {
  display_.setGeometry(QRect(0, 0, 1600, 900));
  display_.setAvailableGeometry(QRect(0, 0, 1600, 860));
  QPointer<spotlight::CToast> a = new spotlight::CToast("请先登录！", 150, 250, 1);
  QPointer<spotlight::CToast> b = new spotlight::CToast("截图保存失败", 5000, 250, 3);
  ASSERT_TRUE(a->create());
  ASSERT_TRUE(b->create());
  a->show();
  b->show();
  // Two notices, two windows at the same place: ((work width - width) / 2, work height / 2).
  EXPECT_EQ(a->geometry(), QRect(675, 430, 250, 60));
  EXPECT_EQ(b->geometry(), a->geometry());
  EXPECT_TRUE(a->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(a->FindControl("counttext")->text(), QString("请先登录！"));
  EXPECT_EQ(a->FindControl("displaytype")->bkImage(), QString("toast/toast-icon-info.png"));
  EXPECT_EQ(b->FindControl("displaytype")->bkImage(), QString("toast/toast-icon-errow.png"));
  ASSERT_TRUE(pumpUntil([&] { return a.isNull(); }, 2000));  // closed by timer 1, deleted
  EXPECT_FALSE(b.isNull());
  // The close button ends the other one.
  const QRect close = b->FindControl("btnclose")->pos();
  ASSERT_FALSE(close.isEmpty());
  QTest::mouseClick(b.data(), Qt::LeftButton, {}, close.center());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(b.isNull());
}

TEST_F(ShippedSkin, ToastIconsByType) {
  EXPECT_EQ(spotlight::CToast::iconFile(0), "toast/toast-icon-success.png");
  EXPECT_EQ(spotlight::CToast::iconFile(1), "toast/toast-icon-info.png");
  EXPECT_EQ(spotlight::CToast::iconFile(2), "toast/toast-icon-warning.png");
  EXPECT_EQ(spotlight::CToast::iconFile(3), "toast/toast-icon-errow.png");
  EXPECT_EQ(spotlight::CToast::iconFile(9), "toast/toast-icon-info.png");
  for (int type : {0, 1, 2, 3})
    EXPECT_FALSE(QImage(QStringLiteral(SPOTLIGHT_SKIN_DIR "/") + spotlight::CToast::iconFile(type)).isNull());
}

// Clicking a button of the box: "btnOK" ends it with 1, any other with 2.
TEST_F(ShippedSkin, MessageBoxResultByTheClickedControl) {
  struct Case {
    const char* control;
    bool showCancel;
    int expected;
  } cases[] = {{"btnOK", false, 1}, {"btnCancel", true, 2}};
  QWidget owner;
  for (const Case& c : cases) {
    QTimer::singleShot(50, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<spotlight::CMsgBox*>(w);
        if (!box || !box->isVisible()) continue;
        EXPECT_EQ(box->size(), QSize(576, 280));
        EXPECT_EQ(box->windowTitle(), QString("提示"));
        EXPECT_EQ(box->parentWidget(), &owner);
        EXPECT_EQ(box->FindControl("lblTips")->text(), QString("您当前未开始上课，互动相关功能"));
        EXPECT_EQ(box->FindControl("btnCancel")->isVisible(), c.showCancel);
        skinwin::Control* target = box->FindControl(c.control);
        QTest::mouseClick(box, Qt::LeftButton, {}, target->pos().center());
      }
    });
    EXPECT_EQ(spotlight::CMsgBox::run(&owner, "您当前未开始上课，互动相关功能", "暂不可用。", "确定",
                                      "取消", true, c.showCancel),
              c.expected)
        << c.control;
  }
}

// Reads what the logger writes into a temporary file in place of the error stream.
class LogCapture {
 public:
  LogCapture() : file_(std::tmpfile()), saved_(spotlight::Output2FILE::stream()) {
    spotlight::Output2FILE::stream() = file_;
  }
  ~LogCapture() {
    spotlight::Output2FILE::stream() = saved_;
    std::fclose(file_);
  }
  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string s;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) s.append(buf, n);
    return s;
  }

 private:
  FILE* file_;
  FILE* saved_;
};

TEST(FileLog, LinesOfEachLevel) {
  LogCapture capture;
  FILE_LOG(spotlight::kLogError) << "e";
  FILE_LOG(spotlight::kLogWarning) << "w";
  FILE_LOG(spotlight::kLogInfo) << "[focusview] cut image! to " << std::string("/tmp/x.bmp");
  FILE_LOG(spotlight::kLogDebug) << static_cast<const char*>(nullptr);
  FILE_LOG(4) << "never";  // above the reporting level
  const std::string tid = std::to_string(spotlight::currentThreadId());
  const QString expected = QStringLiteral(
      "^- \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d %1 ERROR: e\r\n"
      "- \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d %1 WARNING: w\r\n"
      "- \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d %1 INFO: \\[focusview\\] cut image! to /tmp/x.bmp\r\n"
      "- \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d %1 DEBUG: NULL\r\n$")
                               .arg(QString::fromStdString(tid));
  const QString text = QString::fromStdString(capture.text());
  EXPECT_TRUE(QRegularExpression(expected).match(text).hasMatch()) << text.toStdString();
}

TEST(FileLog, TimeCarriesTheClocksMilliseconds) {
  // Two stamps 150 ms apart differ in their milliseconds as the wall clock does.
  const auto ms = [](const std::string& stamp) { return std::stoi(stamp.substr(9, 3)); };
  const auto wallMs = [] {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count() %
                            1000);
  };
  for (int i = 0; i < 2; ++i) {
    const int before = wallMs();
    const int stamp = ms(spotlight::NowTime());
    const int after = wallMs();
    EXPECT_TRUE(before <= after ? (stamp >= before && stamp <= after) : (stamp >= before || stamp <= after))
        << before << " " << stamp << " " << after;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
}

TEST(FileLog, ErrorWritesTheLineAndThenTheRawText) {
  LogCapture capture;
  fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  FILE* err = std::tmpfile();
  dup2(fileno(err), STDERR_FILENO);
  spotlight::logError("触屏注册失败");
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::rewind(err);
  char buf[256] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, err);
  std::fclose(err);
  EXPECT_EQ(std::string(buf, n), "触屏注册失败");
  const std::string line = capture.text();
  EXPECT_NE(line.find(" ERROR: 触屏注册失败\r\n"), std::string::npos) << line;
}

}  // namespace
