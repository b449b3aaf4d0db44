// The focus window offscreen: its messages, config.ini, the light, the zoom, the end
// of focus mode and the action bar's looks (the shipped skin, a fake screen).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/spotlight/src/spotlight/date_time.h"
#include "apps/spotlight/src/spotlight/focus_messages.h"
#include "apps/spotlight/src/spotlight/toast.h"
#include "apps/spotlight/src/spotlight/tool_wnd.h"
#include "apps/spotlight/tests/recording_bus.h"
#include "apps/spotlight/tests/skin_test_util.h"
#include "common/qt/pointer_guard.h"
#include "platform/clock.h"
#include "platform/debug_sink.h"
#include "platform/qt/display_info.h"
#include "platform/qt/screen_grabber.h"
#include "platform/x11/pen_watch.h"
#include "testsupport/sanitizer_build.h"
#include "testsupport/window_input.h"

namespace {

using spotlight::ToolWnd;
using spotlight_test::pumpUntil;

// A program folder two levels below the package root (where package.json lies).
class FocusWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    spotlight_test::app();
    skinwin::PaintManager::setResourcePath(QStringLiteral(SPOTLIGHT_SKIN_DIR));
    platform::DisplayInfo::install(&display_);
    QImage desktop(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < 1080; ++y)
      for (int x = 0; x < 1920; ++x) desktop.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    grabber_.setImage(desktop);
    platform::ScreenGrabber::install(&grabber_);
    programDir_ = root_.filePath("classbar/bin").toStdString();
    QDir().mkpath(QString::fromStdString(programDir_));
    writePackage(1);
  }
  void TearDown() override {
    window_.reset();
    // A toast or box a case left open is no later case's: the application outlives them.
    for (QWidget* top : QApplication::topLevelWidgets()) top->close();
    QApplication::processEvents();
    platform::ScreenGrabber::install(nullptr);
    platform::DisplayInfo::install(nullptr);
    skinwin::PaintManager::setResourcePath(QString());
  }
  void writePackage(int clientMode) {
    QFile f(root_.filePath("package.json"));
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("{\"version\":\"1.0\",\"clientMode\":%1}").arg(clientMode).toUtf8());
  }
  ToolWnd& make() {
    window_ = std::make_unique<ToolWnd>(&bus_, programDir_);
    window_->setQuit([this] { bus_.calls.push_back("quit"); });
    EXPECT_TRUE(window_->create());
    return *window_;
  }
  QString config() const { return QString::fromStdString(programDir_ + "/config.ini"); }
  QString storedIndex() const { return QSettings(config(), QSettings::IniFormat).value("setting/index").toString(); }
  skinwin::Control* c(const char* name) { return window_->FindControl(QString::fromLatin1(name)); }
  // Shows the window as the toolbar does and lets the fade run.
  void show(platform::WParam fromEbook = 0) {
    window_->SendMessage(spotlight::kMsgShow, fromEbook);
    pumpUntil([&] { return !window_->timerRunning(1); });
  }
  // Places a rectangle by a press, moves and a release.
  void drag(QPoint from, QPoint to) {
    QTest::mousePress(window_.get(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 20; ++i) moveWithButton(window_.get(), from + (to - from) * i / 20);
    QTest::mouseRelease(window_.get(), Qt::LeftButton, {}, to);
  }
  // A move with the button held, as the pointer gives it (QTest moves the cursor
  // instead, which an offscreen screen does not report).
  static void moveWithButton(QWidget* w, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }

  platform::FakeDisplayInfo display_;
  platform::FakeScreenGrabber grabber_;
  QTemporaryDir root_;
  std::string programDir_;
  spotlight_test::RecordingBus bus_;
  std::unique_ptr<ToolWnd> window_;
};

TEST_F(FocusWindow, ShowCapturesTheDesktopAndFadesTheShadeIn) {
  ToolWnd& w = make();
  EXPECT_FALSE(w.isVisible());
  show();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.geometry(), QRect(0, 0, 1920, 1080));
  EXPECT_TRUE(w.topMost());
  EXPECT_EQ(grabber_.grabs(), 1);
  // The file is written beside the show; captureFile() waits for it.
  const QImage capture(QString::fromStdString(w.captureFile()));
  ASSERT_EQ(capture.size(), QSize(1920, 1080));
  EXPECT_EQ(capture.pixel(300, 20), qRgb(300 % 256, 20, 90));
  EXPECT_EQ(c("bk")->bkImage().toStdString(), programDir_ + "/focus_full.bmp");
  EXPECT_NEAR(w.shadeAlpha(), 200, 0.2);
  EXPECT_EQ(qAlpha(c("bottomblack")->bkColor()), 199);
  EXPECT_TRUE(w.lightOn());
  EXPECT_TRUE(bus_.has("usage 00000033"));
}

TEST_F(FocusWindow, EntranceMessages) {
  ToolWnd& w = make();
  EXPECT_TRUE(c("btnInteract")->ownVisible());  // client mode 1
  const int barWidth = c("floatctrl")->fixedWidth();
  w.SendMessage(spotlight::kMsgInteractEntrance, 1);  // changes nothing
  EXPECT_TRUE(c("btnInteract")->ownVisible());
  EXPECT_EQ(c("floatctrl")->fixedWidth(), barWidth);
  w.SendMessage(spotlight::kMsgInteractEntrance, 0);
  EXPECT_FALSE(c("btnInteract")->ownVisible());
  EXPECT_FALSE(c("btnInteract_h")->ownVisible());
  EXPECT_EQ(c("floatctrl")->fixedWidth(), 280);
  EXPECT_EQ(c("floatctrl_high")->fixedWidth(), 408);

  w.SendMessage(spotlight::kMsgShareEntrance, 1);
  EXPECT_EQ(c("floatctrl")->fixedWidth(), 404);
  EXPECT_EQ(c("floatctrl_high")->fixedWidth(), 600);
  EXPECT_TRUE(c("btnShare")->ownVisible());
  w.SendMessage(spotlight::kMsgShareEntrance, 0);
  EXPECT_EQ(c("floatctrl")->fixedWidth(), 342);
  EXPECT_EQ(c("floatctrl_high")->fixedWidth(), 504);

  // Interaction rows by the optional entrances, with their padding.
  struct Case {
    int draft, discuss, plain, high;
  } rows[] = {{0, 0, 280, 432}, {1, 0, 342, 510}, {1, 1, 404, 588}, {0, 1, 342, 510}};
  for (const Case& r : rows) {
    w.SendMessage(spotlight::kMsgDraftEntrance, r.draft);
    w.SendMessage(spotlight::kMsgDiscussEntrance, r.discuss);
    EXPECT_EQ(c("interactTool")->fixedWidth(), r.plain);
    EXPECT_EQ(c("interactTool_h")->fixedWidth(), r.high);
    EXPECT_EQ(c("interactTool")->padding(), QMargins(0, 10, 0, 0));
    EXPECT_EQ(c("interactTool_h")->padding(), QMargins(0, 10, 0, 0));
  }

  // Class state and login looks.
  EXPECT_EQ(c("btnrace")->textColor(), 0xFFCCCCCCu);
  w.SendMessage(spotlight::kMsgClassState, 1);
  EXPECT_EQ(c("btnrace")->textColor(), 0xFF737A87u);
  EXPECT_EQ(c("btnvote_h")->normalImage(), QString("file='2560res/focus/vote.png' dest='28,18,68,58' fade='255'"));
  w.SendMessage(spotlight::kMsgClassState, 0);
  EXPECT_EQ(c("btnrace")->normalImage(), QString("file='focus/race.png' dest='16,10,46,40' fade='118'"));
  w.SendMessage(spotlight::kMsgLoginState, 1);
  EXPECT_TRUE(w.loggedIn());
  EXPECT_TRUE(c("btnExplain")->isEnabled());
  w.SendMessage(spotlight::kMsgLoginState, 2);
  EXPECT_FALSE(w.loggedIn());
  EXPECT_FALSE(c("btnExplain_h")->isEnabled());
  EXPECT_EQ(c("btnExplain_h")->normalImage(), QString("file='2560res/focus/insertwb.png' dest='28,15,68,55' fade='118'"));

  // The first-use flag takes only 1.
  w.SendMessage(spotlight::kMsgFirstUse, 2);
  EXPECT_FALSE(w.isFirstRun());
  w.SendMessage(spotlight::kMsgFirstUse, 1);
  EXPECT_TRUE(w.isFirstRun());
}

TEST_F(FocusWindow, ClientModeOtherThanOneHidesTheInteractionButton) {
  for (int mode : {0, 2}) {
    writePackage(mode);
    make();
    EXPECT_FALSE(c("btnInteract")->ownVisible()) << mode;
  }
  QFile::remove(root_.filePath("package.json"));
  make();
  EXPECT_FALSE(c("btnInteract")->ownVisible());
}

TEST_F(FocusWindow, ConfigIniGuideOnceAndTheDaysIndex) {
  const std::string today = spotlight::DateTime().format("%m%d");
  {
    QSettings ini(config(), QSettings::IniFormat);
    ini.setValue("setting/date", QString::fromStdString(today));
    ini.setValue("setting/index", "7");
    ini.setValue("setting/isFirstRun", "1");
    ini.setValue("other/keep", "yes");
  }
  ToolWnd& w = make();
  EXPECT_EQ(w.shotIndex(), 7);
  EXPECT_TRUE(w.isFirstRun());
  show();
  EXPECT_TRUE(c("guideCtrl")->isVisible());
  EXPECT_TRUE(c("guideCtrl")->bkImage().startsWith("file='focus/guide.png' source="));
  EXPECT_TRUE(w.timerRunning(2));
  {
    QSettings ini(config(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("setting/isFirstRun").toString(), "0");
    EXPECT_EQ(ini.value("setting/index").toString(), "7");
    EXPECT_EQ(ini.value("other/keep").toString(), "yes");
  }
  // The first drag removes the guide.
  drag(QPoint(500, 400), QPoint(900, 700));
  EXPECT_FALSE(c("guideCtrl")->isVisible());
  EXPECT_FALSE(w.timerRunning(2));

  // Another day: the index starts again at 1; a bad index of today reads as 1.
  {
    QSettings ini(config(), QSettings::IniFormat);
    ini.setValue("setting/date", "0101" == today ? "0102" : "0101");
    ini.setValue("setting/index", "9");
  }
  EXPECT_EQ(make().shotIndex(), 1);
  {
    QSettings ini(config(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("setting/index").toString(), "1");
    EXPECT_EQ(ini.value("setting/date").toString().toStdString(), today);
    EXPECT_EQ(ini.value("setting/isFirstRun").toString(), "0");
    ini.setValue("setting/index", "many");
  }
  EXPECT_EQ(make().shotIndex(), 1);
  EXPECT_FALSE(window_->isFirstRun());
}

TEST_F(FocusWindow, LightSwitchBlacksOutAndBack) {
  ToolWnd& w = make();
  show();
  bus_.calls.clear();
  w.toggleLight();
  EXPECT_FALSE(w.lightOn());
  EXPECT_EQ(w.shadeTarget(), 255);
  EXPECT_EQ(c("btnLight")->text(), QString("开灯"));
  EXPECT_EQ(c("btnLight_h")->normalImage(), QString("file='2560res/focus/unlight.png' dest='28,15,68,55'"));
  EXPECT_EQ(c("btnLight")->pushedImage(), QString("file='focus/unlight-pushed.png' dest='18,12,44,38'"));
  EXPECT_TRUE(bus_.has("usage 00000032"));
  ASSERT_TRUE(pumpUntil([&] { return w.shadeAlpha() > 254.8; }));
  EXPECT_EQ(qAlpha(c("topblack")->bkColor()), 254);
  w.toggleLight();
  EXPECT_EQ(c("btnLight")->text(), QString("关灯"));
  EXPECT_EQ(c("btnLight")->normalImage(), QString("file='focus/light.png' dest='16,10,46,40'"));
  EXPECT_TRUE(bus_.has("usage 00000033"));
  ASSERT_TRUE(pumpUntil([&] { return !w.timerRunning(1); }));
  EXPECT_NEAR(w.shadeAlpha(), 200, 0.2);
}

TEST_F(FocusWindow, DragPlacesTheRectangleWithShadeFrameAndBar) {
  ToolWnd& w = make();
  show();
  drag(QPoint(500, 400), QPoint(900, 700));
  const spotlight::FocusRect r = w.focusRect();
  EXPECT_EQ(r.left, 500);
  EXPECT_EQ(r.top, 400);
  EXPECT_GT(r.width(), 380);
  EXPECT_TRUE(c("midhor")->isVisible());
  EXPECT_TRUE(c("floatctrl")->isVisible());
  EXPECT_EQ(c("leftblack")->fixedWidth(), 500);
  EXPECT_EQ(c("topblack")->fixedHeight(), 400);
  EXPECT_EQ(c("midhor")->fixedXY(), QPoint(490, 390));
  EXPECT_EQ(c("floatctrl")->fixedXY().y(), r.bottom);
  // A click on the empty capture after a press without moves: the default rectangle.
  make();
  show();
  QTest::mouseClick(window_.get(), Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_TRUE(window_->focusRect() == (spotlight::FocusRect{640, 360, 1280, 720}));
  EXPECT_TRUE(c("midhor")->isVisible());
}

TEST_F(FocusWindow, DragTracesGoToTheDebuggerOutputInTheDragsOrder) {
  ToolWnd& w = make();
  show();
  std::vector<std::string> traces;
  platform::set_debug_sink([&](const std::string& text) {
    if (text.rfind("touch---", 0) == 0) traces.push_back(text);
  });
  drag(QPoint(500, 400), QPoint(900, 700));
  platform::set_debug_sink({});
  ASSERT_EQ(traces.size(), 22u);
  EXPECT_EQ(traces.front(), "touch---EnterEasilyDrag---m_focusRect: l=500, t=400, r=500, b=400, m_dragType=-1\n");
  for (size_t i = 1; i + 1 < traces.size(); ++i)
    EXPECT_EQ(traces[i].rfind("touch---UpdateRect: dragType=", 0), 0u) << traces[i];
  // Until five moves give a direction nothing is grabbed; then the corner opposite the
  // press follows the pointer, offset by where the first move went.
  EXPECT_EQ(traces[1], "touch---UpdateRect: dragType=-1, left=500, top=400, right=500, bottom=400, "
                       "p.x=20, p,y=15, pt.x=520, pt.y=415");
  EXPECT_EQ(traces[20], "touch---UpdateRect: dragType=8, left=500, top=400, right=920, bottom=715, "
                        "p.x=920, p,y=715, pt.x=900, pt.y=700");
  const spotlight::FocusRect r = w.focusRect();
  EXPECT_EQ(traces.back(), "touch---ExitEasilyDrag---m_focusRect: l=" + std::to_string(r.left) +
                               ", t=" + std::to_string(r.top) + ", r=" + std::to_string(r.right) +
                               ", b=" + std::to_string(r.bottom) + "\n");
  // A press that moves the placed rectangle starts none: only moves and the release.
  traces.clear();
  platform::set_debug_sink([&](const std::string& text) {
    if (text.rfind("touch---", 0) == 0) traces.push_back(text);
  });
  drag(QPoint(600, 500), QPoint(650, 520));
  platform::set_debug_sink({});
  ASSERT_EQ(traces.size(), 21u);
  EXPECT_EQ(traces[0].rfind("touch---UpdateRect: dragType=0,", 0), 0u) << traces[0];
  EXPECT_EQ(traces.back().rfind("touch---ExitEasilyDrag---", 0), 0u) << traces.back();
}

TEST_F(FocusWindow, FiveMovesOrFewerLeaveNoRectangle) {
  ToolWnd& w = make();
  show();
  QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(500, 400));
  for (int i = 1; i <= 5; ++i) moveWithButton(&w, QPoint(500 + 10 * i, 400 + 10 * i));
  QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(550, 450));
  EXPECT_EQ(w.focusRect().width(), 0);
  EXPECT_FALSE(c("midhor")->isVisible());
  EXPECT_FALSE(c("floatctrl")->isVisible());
  QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_EQ(w.focusRect().width(), 640);
}

TEST_F(FocusWindow, ZoomGrowsTheRectangleAndShowsAgainBelowTheToolbar) {
  ToolWnd& w = make();
  show();
  drag(QPoint(100, 100), QPoint(200, 150));
  const spotlight::FocusRect r = w.focusRect();
  bus_.calls.clear();
  w.zoomFocusRect();
  EXPECT_TRUE(w.zoomed());
  EXPECT_FALSE(w.topMost());
  EXPECT_TRUE(c("imgver")->isVisible());
  EXPECT_FALSE(c("cutver")->isVisible());
  EXPECT_TRUE(bus_.has("directive 1324"));
  EXPECT_TRUE(bus_.has("business spotlight {\"directives\":\"ZoomIn\",\"arg\":{}}"));
  const spotlight::FocusRect target = spotlight::zoomTarget(r, 1920, 1080);
  EXPECT_TRUE(w.zoomRect() == target);
  EXPECT_EQ(QImage(QString::fromStdString(programDir_ + "/focus_scale.png")).size(),
            QSize(target.width(), target.height()));
  ASSERT_TRUE(pumpUntil([&] { return !w.timerRunning(3); }));
  EXPECT_NEAR(c("zoomInImage")->fixedWidth(), target.width(), 3);

  // Hidden while zoomed, then shown: not top-most, the toolbar asked back, zoom kept.
  w.SendMessage(spotlight::kMsgHide);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.hiddenWhileZoomed());
  bus_.calls.clear();
  w.SendMessage(spotlight::kMsgShow, 0);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.topMost());
  EXPECT_EQ(bus_.calls, std::vector<std::string>{"directive 1324"});
  EXPECT_TRUE(c("imgver")->isVisible());

  // A show while the zoom view is visible: reset, new capture, the screen cleared.
  const int grabs = grabber_.grabs();
  bus_.calls.clear();
  w.SendMessage(spotlight::kMsgShow, 0);
  EXPECT_FALSE(c("imgver")->isVisible());
  EXPECT_TRUE(c("cutver")->isVisible());
  EXPECT_EQ(grabber_.grabs(), grabs + 1);
  EXPECT_TRUE(bus_.has("directive 1327"));
  EXPECT_TRUE(w.topMost());
  EXPECT_TRUE(w.focusRect().isNull());
}

TEST_F(FocusWindow, ZoomFromTheEbookOnlyAsksTheViewerAndHides) {
  ToolWnd& w = make();
  show(1);
  EXPECT_TRUE(w.fromEbook());
  drag(QPoint(100, 100), QPoint(300, 200));
  const spotlight::FocusRect r = w.focusRect();
  bus_.calls.clear();
  w.zoomFocusRect();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(programDir_ + "/focus_scale.png")));
  const std::string zoom = "business ebook {\"directives\":\"FocusZoomIn\",\"arg\":{\"x\":" + std::to_string(r.left) +
                           ",\"y\":" + std::to_string(r.top) + ",\"w\":" + std::to_string(r.width()) +
                           ",\"h\":" + std::to_string(r.height()) + "}}";
  EXPECT_TRUE(bus_.has(zoom)) << ::testing::PrintToString(bus_.calls);
  EXPECT_EQ(bus_.calls.back(), "business spotlight {\"directives\":\"ZoomIn\",\"arg\":{}}");
}

TEST_F(FocusWindow, ZoomWithoutACaptureChangesNothing) {
  ToolWnd& w = make();
  grabber_.setImage(QImage());
  show();
  drag(QPoint(100, 100), QPoint(300, 200));
  bus_.calls.clear();
  w.zoomFocusRect();
  EXPECT_FALSE(w.zoomed());
  EXPECT_TRUE(w.topMost());
  EXPECT_TRUE(c("cutver")->isVisible());
  EXPECT_TRUE(bus_.calls.empty());
}

TEST_F(FocusWindow, ExitReportsClearsHidesAndQuitsInOrder) {
  ToolWnd& w = make();
  show();
  drag(QPoint(100, 100), QPoint(300, 200));
  ASSERT_TRUE(QFile::exists(QString::fromStdString(w.captureFile())));
  bus_.calls.clear();
  const QRect exit = c("btnExitLeft")->pos();
  QTest::mouseClick(&w, Qt::LeftButton, {}, exit.center());
  // The reset inside reports the light it switches on.
  const std::vector<std::string> expected = {"usage 00000035", "directive 1327", "usage 00000033",
                                             "directive 1324", "quit"};
  EXPECT_EQ(bus_.calls, expected);
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(programDir_ + "/focus_full.bmp")));
  EXPECT_TRUE(w.focusRect().isNull());
  // Ended: what the bus sends now is answered with 0 and changes nothing.
  EXPECT_EQ(w.messageTarget().send(spotlight::kMsgShow, 0, 0), 0);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(FocusWindow, ExitButtonsPerScaleClass) {
  struct Case {
    QRect screen;
    int scaleClass;
    QRect left, right;
    const char* image;
  } cases[] = {
      {QRect(0, 0, 1024, 768), 0, QRect(0, 693, 84, 75), QRect(941, 693, 84, 75), "focus/exit-left-low.png"},
      {QRect(0, 0, 1920, 1080), 1, QRect(0, 994, 94, 86), QRect(1826, 994, 94, 86), "focus/exit-left.png"},
      {QRect(0, 0, 2560, 1440), 2, QRect(0, 1339, 102, 102), QRect(2458, 1339, 102, 102),
       "2560res/focus/exit-left-low.png"},
  };
  for (const Case& k : cases) {
    display_.setGeometry(k.screen);
    ToolWnd& w = make();
    show();
    EXPECT_EQ(w.scaleClass(), k.scaleClass);
    EXPECT_EQ(QRect(c("btnExitLeft")->fixedXY(), QSize(c("btnExitLeft")->fixedWidth(), c("btnExitLeft")->fixedHeight())),
              k.left);
    EXPECT_EQ(QRect(c("btnExitRight")->fixedXY(), QSize(c("btnExitRight")->fixedWidth(), c("btnExitRight")->fixedHeight())),
              k.right);
    EXPECT_EQ(c("btnExitLeft")->normalImage(), QString(k.image));
  }
}

TEST_F(FocusWindow, DisabledLookAnswersWithTheMessageBox) {
  ToolWnd& w = make();
  show();
  drag(QPoint(500, 300), QPoint(900, 600));
  w.setInteractSelected(true);
  EXPECT_EQ(c("btnInteract")->bkImage(), QString("toolview/sel.png"));
  c("horInteract")->setVisible(true);
  pumpUntil([] { return false; }, 50);
  bool boxSeen = false;
  QTimer::singleShot(100, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<skinwin::SkinWindow*>(top); box && box != &w && box->isVisible()) {
        boxSeen = box->GetWindowClassName() == "msgbox";
        box->Close(1);
      }
  });
  const QRect race = c("btnrace")->pos();
  ASSERT_FALSE(race.isEmpty());
  bus_.calls.clear();
  QTest::mouseClick(&w, Qt::LeftButton, {}, race.center());
  EXPECT_TRUE(boxSeen);
  EXPECT_TRUE(bus_.calls.empty());  // no usage event, nothing sent
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(c("horInteract")->isVisible());
  w.setInteractSelected(false);
  EXPECT_EQ(c("btnInteract")->textColor(), 0xFF737A87u);
  EXPECT_EQ(c("btnInteract")->pushedImage(), QString("file='toolview/interact-pushed.png' dest='18,12,44,38'"));
}

TEST_F(FocusWindow, DisplayChangeMeasuresTheScreenAgain) {
  ToolWnd& w = make();
  show();
  display_.setGeometry(QRect(0, 0, 2560, 1440));  // the screen reports a change
  EXPECT_EQ(w.screenWidth(), 2560);
  EXPECT_EQ(w.screenHeight(), 1440);
  EXPECT_EQ(w.scaleClass(), 2);
  EXPECT_EQ(c("bottomblack")->fixedWidth(), 2560);
  EXPECT_EQ(c("btnExitLeft")->normalImage(), QString("2560res/focus/exit-left-low.png"));
  EXPECT_EQ(w.geometry(), QRect(0, 0, 2560, 1440));
  EXPECT_EQ(c("btnExitRight")->fixedXY(), QPoint(2560 - 102, 1440 - 101));
}

// What the screen shows as toasts, by their texts.
std::vector<std::string> toastTexts() {
  std::vector<std::string> texts;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* toast = qobject_cast<spotlight::CToast*>(top); toast && toast->isVisible())
      if (skinwin::Control* text = toast->FindControl(QStringLiteral("counttext")))
        texts.push_back(text->text().toStdString());
  return texts;
}

bool hasToast(const std::string& text) {
  const auto texts = toastTexts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Clicks a control of the window where it is laid out.
void clickOn(ToolWnd& w, const char* name) {
  spotlight_test::pumpFor(30);  // the layout follows visibility changes
  skinwin::Control* c = w.FindControl(QString::fromLatin1(name));
  ASSERT_TRUE(c && c->isVisible()) << name;
  QTest::mouseClick(&w, Qt::LeftButton, {}, c->pos().center());
}

// The picture file a sent line names, and that line without it.
std::string pictureIn(const std::string& line, const std::string& programDir) {
  const std::string head = programDir + "//cache//focus_cut_";
  const size_t at = line.find(head);
  if (at == std::string::npos) return "";
  return line.substr(at, line.find(".jpg", at) + 4 - at);
}

TEST_F(FocusWindow, ClassButtonsReportSendTheirPictureAndEndFocusMode) {
  const struct {
    QRect screen;
    const char* button;
    const char* usage;  // reported first, "" for none
    const char* sent;
    const char* after;  // reported after the action, "" for none
  } rows[] = {
      {QRect(0, 0, 1920, 1080), "btnall", "usage 00000006", "question all", ""},
      {QRect(0, 0, 1920, 1080), "btngroup", "usage 00000007", "question groups", ""},
      {QRect(0, 0, 1920, 1080), "btnrace", "usage 00000008", "question quick", ""},
      {QRect(0, 0, 1920, 1080), "btnvote", "usage 00000009", "question vote", ""},
      {QRect(0, 0, 1920, 1080), "btnDraft", "", "question draft", ""},
      {QRect(0, 0, 1920, 1080), "btnShare", "", "share", "usage 000000CB"},
      {QRect(0, 0, 1920, 1080), "btndiscuss", "", "question discuss", ""},
      {QRect(0, 0, 2560, 1440), "btnvote_h", "usage 00000009", "question vote", ""},
      {QRect(0, 0, 2560, 1440), "btnShare_h", "", "share", "usage 000000CB"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.button);
    display_.setGeometry(row.screen);
    ToolWnd& w = make();
    for (uint32_t m : {spotlight::kMsgLoginState, spotlight::kMsgClassState, spotlight::kMsgDraftEntrance,
                       spotlight::kMsgShareEntrance, spotlight::kMsgDiscussEntrance})
      w.SendMessage(m, 1);
    show();
    drag(QPoint(500, 300), QPoint(900, 600));
    const spotlight::FocusRect rect = w.focusRect();
    const bool high = row.screen.width() >= 2560;
    clickOn(w, high ? "btnInteract_h" : "btnInteract");
    ASSERT_TRUE(c(high ? "horInteract_h" : "horInteract")->isVisible());
    bus_.calls.clear();
    clickOn(w, row.button);

    std::vector<std::string> calls = bus_.calls;
    if (*row.usage) {
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(calls.front(), row.usage);
      calls.erase(calls.begin());
    }
    ASSERT_FALSE(calls.empty());
    const std::string picture = pictureIn(calls.front(), programDir_);
    EXPECT_EQ(calls.front().rfind(std::string(row.sent) + " " + picture, 0), 0u) << calls.front();
    const QImage cut(QString::fromStdString(picture));
    EXPECT_EQ(cut.size(), QSize(rect.width(), rect.height()));
    calls.erase(calls.begin());
    std::vector<std::string> rest = {"directive 1324", "usage 00000035", "directive 1327", "usage 00000033",
                                     "directive 1324", "quit"};
    if (*row.after) rest.push_back(row.after);
    EXPECT_EQ(calls, rest);
    EXPECT_FALSE(w.isVisible());
  }
}

TEST_F(FocusWindow, InteractButtonWantsALoginThenOpensAndClosesTheBar) {
  ToolWnd& w = make();
  w.SendMessage(spotlight::kMsgClassState, 1);
  show();
  drag(QPoint(500, 300), QPoint(900, 600));
  bus_.calls.clear();
  clickOn(w, "btnInteract");
  EXPECT_EQ(bus_.calls, std::vector<std::string>{"usage 00000030"});
  EXPECT_TRUE(hasToast("请先登录！"));
  EXPECT_FALSE(c("horInteract")->isVisible());
  clickOn(w, "btnExplain");  // disabled while logged out
  EXPECT_EQ(bus_.calls.size(), 1u);

  w.SendMessage(spotlight::kMsgLoginState, 1);
  clickOn(w, "btnInteract");
  EXPECT_TRUE(c("horInteract")->isVisible());
  EXPECT_EQ(c("btnInteract")->bkImage(), QString("toolview/sel.png"));
  clickOn(w, "btnInteract");
  EXPECT_FALSE(c("horInteract")->isVisible());
  EXPECT_EQ(c("btnInteract")->bkImage(), QString(""));
  EXPECT_EQ(bus_.calls, (std::vector<std::string>{"usage 00000030", "usage 00000030", "usage 00000030"}));
}

TEST_F(FocusWindow, ExplainInsertsTheCutPictureCentredAndOnlyHides) {
  ToolWnd& w = make();
  w.SendMessage(spotlight::kMsgLoginState, 1);
  show();
  drag(QPoint(500, 300), QPoint(900, 600));
  const spotlight::FocusRect rect = w.focusRect();
  bus_.calls.clear();
  clickOn(w, "btnExplain");
  ASSERT_EQ(bus_.calls.size(), 5u);
  const std::string picture = pictureIn(bus_.calls[1], programDir_);
  const std::string place = std::to_string(960 - rect.width() / 2) + "," + std::to_string(540 - rect.height() / 2) +
                            " " + std::to_string(rect.width()) + "x" + std::to_string(rect.height());
  EXPECT_EQ(bus_.calls, (std::vector<std::string>{"usage 00000031", "insert " + picture + " " + place,
                                                  "directive 1324", "directive 1326", "usage 00000033"}));
  EXPECT_EQ(QImage(QString::fromStdString(picture)).size(), QSize(rect.width(), rect.height()));
  EXPECT_FALSE(w.isVisible());

  // While zoomed the picture is cut all the same: the board never gets a missing file.
  show();
  drag(QPoint(100, 100), QPoint(400, 300));
  w.zoomFocusRect();
  ASSERT_TRUE(w.zoomed());
  bus_.calls.clear();
  w.insertToBoard();
  ASSERT_FALSE(bus_.calls.empty());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(pictureIn(bus_.calls[0], programDir_))));
}

TEST_F(FocusWindow, SaveWritesTheNextDesktopPictureAndEndsLater) {
  const QString desktop = root_.filePath("Desktop");
  qputenv("XDG_DESKTOP_DIR", desktop.toUtf8());
  QDir().mkpath(desktop);
  ToolWnd& w = make();
  const std::string today = w.today();
  const std::string taken = desktop.toStdString() + "/截图" + today + "01.jpg";
  QFile f(QString::fromStdString(taken));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("someone else's");
  f.close();
  show();
  drag(QPoint(500, 300), QPoint(900, 600));
  const spotlight::FocusRect rect = w.focusRect();
  bus_.calls.clear();
  clickOn(w, "btnSave");
  const QString saved = QString::fromStdString(desktop.toStdString() + "/截图" + today + "02.jpg");
  EXPECT_EQ(QImage(saved).size(), QSize(rect.width(), rect.height()));
  EXPECT_EQ(QFile(QString::fromStdString(taken)).size(), 14);
  EXPECT_TRUE(hasToast("截图已保存至桌面"));
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(bus_.calls, (std::vector<std::string>{"usage 00000034", "usage 00000033", "directive 1324"}));
  EXPECT_TRUE(pumpUntil([&] { return storedIndex() == "3"; }));
  EXPECT_EQ(w.shotIndex(), 3);

  // While zoomed nothing is written, the number moves on all the same.
  show();
  drag(QPoint(100, 100), QPoint(400, 300));
  w.zoomFocusRect();
  w.saveScreenshot();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(desktop.toStdString() + "/截图" + today + "03.jpg")));
  EXPECT_TRUE(hasToast("截图保存失败"));
  EXPECT_TRUE(pumpUntil([&] { return storedIndex() == "4"; }));
  qunsetenv("XDG_DESKTOP_DIR");
}

// The notice and the picture do not wait for config.ini: here another writer holds
// its lock (the settings wait on it for as long as it is held), as a busy disk makes
// the file's flush last. The number gets there once the file is free.
TEST_F(FocusWindow, TheSavedNoticeDoesNotWaitForTheSettingsFile) {
  const QString desktop = root_.filePath("Desktop");
  qputenv("XDG_DESKTOP_DIR", desktop.toUtf8());
  QDir().mkpath(desktop);
  ToolWnd& w = make();
  show();
  drag(QPoint(500, 300), QPoint(900, 600));
  const spotlight::FocusRect rect = w.focusRect();
  QLockFile otherWriter(config() + ".lock");
  ASSERT_TRUE(otherWriter.tryLock(0));
  // The other writer lets go once the checks are done, or after a bound (a save that
  // waits for it would wait for ever).
  const int boundMs = 2000 * testsupport::kSanitizerSlowdown;
  std::promise<void> checked;
  std::thread letGo([&otherWriter, done = checked.get_future(), boundMs] {
    done.wait_for(std::chrono::milliseconds(boundMs + 1000));
    otherWriter.unlock();
  });
  QElapsedTimer clock;
  clock.start();
  clickOn(w, "btnSave");
  const qint64 ms = clock.elapsed();
  EXPECT_LT(ms, boundMs) << "the save waited for the settings file";
  EXPECT_TRUE(hasToast("截图已保存至桌面"));
  EXPECT_FALSE(w.isVisible());
  const QString saved = desktop + "/截图" + QString::fromStdString(w.today()) + "01.jpg";
  EXPECT_EQ(QImage(saved).size(), QSize(rect.width(), rect.height()));
  checked.set_value();
  letGo.join();
  EXPECT_TRUE(pumpUntil([&] { return storedIndex() == "2"; }));
  qunsetenv("XDG_DESKTOP_DIR");
}

// The window with the program's guard on its pointers (installed with the test's
// application, as the program's main installs it), the guard's clock and its watch of
// the pen elsewhere on the screen the case's own, and the pen, fingers and the mouse
// handed over as the window system hands them.
class FocusWindowHands : public FocusWindow {
 protected:
  void SetUp() override {
    FocusWindow::SetUp();
    guard_ = PointerGuard::install();
    guard_->setClock(&clock_);
    auto watch = std::make_unique<platform::FakePenWatch>();
    elsewhere_ = watch.get();
    guard_->setPenWatch(std::move(watch));
  }
  void TearDown() override {
    if (input_) {
      // The pen lifted and gone: Qt keeps its tip as last heard for the next case.
      input_->pen(QPoint(10, 10), Qt::NoButton);
      input_->penLeaves();
    }
    input_.reset();
    guard_->setPenWatch(nullptr);
    guard_->setClock(nullptr);
    FocusWindow::TearDown();
  }
  // The window shown with a rectangle placed by the mouse, its bar up; the pen of an
  // earlier case long gone.
  ToolWnd& placed() {
    ToolWnd& w = make();
    show();
    drag(QPoint(500, 300), QPoint(900, 600));
    input_ = std::make_unique<testsupport::WindowInput>(&w);
    input_->penLeaves();
    clock_.advance(10000);
    elsewhere_->state = {};
    return w;
  }
  // One finger from `from` to `to` in five steps (a tap where they are the same).
  void touch(QPoint from, QPoint to) {
    input_->touch({{1, from, Qt::TouchPointPressed}});
    for (int i = 1; i <= 5; ++i) input_->touch({{1, from + (to - from) * i / 5, Qt::TouchPointMoved}});
    input_->touch({{1, to, Qt::TouchPointReleased}});
  }

  // The guard's, for the whole program: what an earlier case heard lies in the past.
  static inline platform::FakeClock clock_{100000};
  platform::FakePenWatch* elsewhere_ = nullptr;
  PointerGuard* guard_ = nullptr;
  std::unique_ptr<testsupport::WindowInput> input_;
};

// A hand on the glass beside the pen works nothing of the focus window, neither a
// button of its bar nor the rectangle, whether the pen hovers over the window or is
// heard elsewhere on the screen; with the pen away two seconds the same touch acts.
TEST_F(FocusWindowHands, APalmActsOnNothingWhileThePenIsNear) {
  enum Pen { kHoversHere, kHeardElsewhere, kDownElsewhere, kAway };
  const char* penNames[] = {"hovering here 100 ms before", "heard elsewhere 100 ms before", "its tip down elsewhere",
                            "away 2 s"};
  enum Target { kLight, kExit, kRectangle };
  const char* targetNames[] = {"the light switch", "the exit", "the rectangle"};
  for (const Pen pen : {kHoversHere, kHeardElsewhere, kDownElsewhere, kAway}) {
    for (const Target target : {kLight, kExit, kRectangle}) {
      SCOPED_TRACE(std::string(penNames[pen]) + ", " + targetNames[target]);
      ToolWnd& w = placed();
      const spotlight::FocusRect rect = w.focusRect();
      if (pen == kHoversHere || pen == kAway) {
        input_->pen(QPoint(200, 200), Qt::NoButton);
        clock_.advance(pen == kAway ? 2000 : 100);
      } else if (pen == kHeardElsewhere) {
        elsewhere_->state.lastMs = clock_.now_ms() - 100;
      } else {
        elsewhere_->state = {true, clock_.now_ms() - 3000};
      }
      spotlight_test::pumpFor(30);  // the bar laid out
      if (target == kRectangle) {
        touch(QPoint(700, 450), QPoint(800, 520));
      } else {
        const QPoint at = c(target == kLight ? "btnLight" : "btnExitLeft")->pos().center();
        touch(at, at);
      }
      const bool acted = target == kLight ? !w.lightOn()
                         : target == kExit ? !w.isVisible()
                                           : w.focusRect().left != rect.left;
      EXPECT_EQ(acted, pen == kAway);
    }
  }
}

// While one pointer drags the rectangle, another's tap on the light switch takes
// nothing of the drag: the rectangle follows the dragging pointer to its release, as
// without the tap. The window is one pointer's at a time: the tap does nothing.
TEST_F(FocusWindowHands, ATapLeavesAnotherPointersDragWhole) {
  enum Pointer { kMouse, kPen, kFinger };
  const char* names[] = {"the mouse", "the pen", "a finger"};
  const QPoint from(700, 450), to(800, 520);  // within the rectangle placed, and on
  for (const auto& [dragging, tapping] : {std::pair{kMouse, kPen}, {kMouse, kFinger}, {kPen, kMouse}, {kFinger, kMouse}}) {
    SCOPED_TRACE(std::string(names[tapping]) + " taps while " + names[dragging] + " drags");
    ToolWnd& w = placed();
    const spotlight::FocusRect placedRect = w.focusRect();
    const QPoint light = c("btnLight")->pos().center();
    const auto drag = [&](QEvent::Type type, QPoint at) {
      if (dragging == kMouse) {
        const bool press = type == QEvent::MouseButtonPress, release = type == QEvent::MouseButtonRelease;
        input_->mouse(type, at, press || release ? Qt::LeftButton : Qt::NoButton,
                      release ? Qt::NoButton : Qt::LeftButton);
      } else if (dragging == kPen) {
        if (type == QEvent::MouseButtonPress) input_->pen(at, Qt::NoButton);
        input_->pen(at, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
      } else {
        input_->touch({{1, at, type == QEvent::MouseButtonPress ? Qt::TouchPointPressed
                               : type == QEvent::MouseMove    ? Qt::TouchPointMoved
                                                              : Qt::TouchPointReleased}});
      }
    };
    drag(QEvent::MouseButtonPress, from);
    for (int i = 1; i <= 10; ++i) drag(QEvent::MouseMove, from + (to - from) * i / 20);
    if (tapping == kPen) {
      input_->pen(light, Qt::NoButton);
      input_->pen(light, Qt::LeftButton);
      input_->pen(light, Qt::NoButton);
    } else if (tapping == kFinger) {
      touch(light, light);
    } else {
      input_->mouse(QEvent::MouseButtonPress, light, Qt::LeftButton, Qt::LeftButton);
      input_->mouse(QEvent::MouseButtonRelease, light, Qt::LeftButton, Qt::NoButton);
    }
    for (int i = 11; i <= 20; ++i) drag(QEvent::MouseMove, from + (to - from) * i / 20);
    drag(QEvent::MouseButtonRelease, to);
    if (dragging == kPen || tapping == kPen) input_->penLeaves();
    EXPECT_EQ(w.focusRect().left, placedRect.left + to.x() - from.x());
    EXPECT_EQ(w.focusRect().top, placedRect.top + to.y() - from.y());
    EXPECT_EQ(w.focusRect().width(), placedRect.width());
    EXPECT_TRUE(w.lightOn());
  }
}

// The pen drags the rectangle and goes without its lift: the window is the pen's no
// longer than a second of silence, and the mouse's drag then moves the rectangle on
// from where the pen left it.
TEST_F(FocusWindowHands, ADragWhoseLiftNeverCameYieldsToTheMouse) {
  ToolWnd& w = placed();
  const spotlight::FocusRect placedRect = w.focusRect();
  input_->pen(QPoint(700, 450), Qt::NoButton);
  input_->pen(QPoint(700, 450), Qt::LeftButton);
  for (int i = 1; i <= 10; ++i) input_->pen(QPoint(700 + 5 * i, 450), Qt::LeftButton);
  input_->penLeaves();
  QTest::qWait(skinwin::SkinWindow::kSilentMs + 100);
  input_->mouse(QEvent::MouseButtonPress, QPoint(750, 450), Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 10; ++i)
    input_->mouse(QEvent::MouseMove, QPoint(750, 450 + 5 * i), Qt::NoButton, Qt::LeftButton);
  input_->mouse(QEvent::MouseButtonRelease, QPoint(750, 500), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(w.focusRect().left, placedRect.left + 50);
  EXPECT_EQ(w.focusRect().top, placedRect.top + 50);
}

}  // namespace
