// The skin window layer: skins, layout, image strings, visibility, clicks, timers and
// modal loops (offscreen).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <mutex>
#include <vector>

#include "apps/spotlight/skinwin/skin_window.h"
#include "apps/spotlight/tests/skin_test_util.h"
#include "logging/log_stream.h"

namespace {

using skinwin::Control;
using skinwin::PaintManager;
using spotlight_test::pumpFor;
using spotlight_test::pumpUntil;

struct LayoutCase {
  const char* what;
  const char* body;  // inside <Window size="400,300">
  std::vector<std::pair<const char*, QRect>> expected;
};

TEST(SkinLayout, PlacesControlsAsTheSkinSays) {
  const LayoutCase cases[] = {
      {"fixed widths and a flexible rest",
       "<HorizontalLayout><Control name='a' width='100'/><Control name='b'/>"
       "<Control name='c' width='50'/></HorizontalLayout>",
       {{"a", QRect(0, 0, 100, 300)}, {"b", QRect(100, 0, 250, 300)}, {"c", QRect(350, 0, 50, 300)}}},
      {"padding, inset and child padding",
       "<VerticalLayout inset='10,20,10,20' childpadding='5'>"
       "<Control name='a' height='40' padding='4,2,6,3'/><Control name='b'/></VerticalLayout>",
       {{"a", QRect(14, 22, 370, 40)}, {"b", QRect(10, 70, 380, 210)}}},
      {"floating controls at their fixed position, outside the flow",
       "<HorizontalLayout><Control name='a'/>"
       "<Button name='f' float='true' pos='30,40,130,90'/></HorizontalLayout>",
       {{"a", QRect(0, 0, 400, 300)}, {"f", QRect(30, 40, 100, 50)}}},
      {"nesting",
       "<VerticalLayout><HorizontalLayout height='100'><Control name='a' width='150'/>"
       "<VerticalLayout><Label name='b' height='30'/><Label name='c'/></VerticalLayout>"
       "</HorizontalLayout><Control name='d'/></VerticalLayout>",
       {{"a", QRect(0, 0, 150, 100)}, {"b", QRect(150, 0, 250, 30)},
        {"c", QRect(150, 30, 250, 70)}, {"d", QRect(0, 100, 400, 200)}}},
      {"a hidden control leaves its space to the others",
       "<HorizontalLayout><Control name='a' width='100' visible='false'/>"
       "<Control name='b'/></HorizontalLayout>",
       {{"b", QRect(0, 0, 400, 300)}}},
  };
  for (const LayoutCase& c : cases) {
    PaintManager pm;
    QString error;
    ASSERT_TRUE(pm.loadSkin(QStringLiteral("<Window size='400,300'>%1</Window>")
                                .arg(QString::fromUtf8(c.body)),
                            &error))
        << c.what << ": " << error.toStdString();
    EXPECT_EQ(pm.initialSize(), QSize(400, 300));
    pm.layout(pm.initialSize());
    for (const auto& [name, rect] : c.expected) {
      Control* control = pm.findControl(QString::fromLatin1(name));
      ASSERT_NE(control, nullptr) << c.what << ": " << name;
      EXPECT_EQ(control->pos(), rect) << c.what << ": " << name;
    }
  }
}

TEST(SkinLayout, FixedPositionChangeRelaysOnTheNextLayout) {
  PaintManager pm;
  ASSERT_TRUE(pm.loadSkin("<Window size='400,300'><HorizontalLayout>"
                          "<Control name='f' float='true' pos='0,0,10,10'/></HorizontalLayout></Window>"));
  pm.layout(QSize(400, 300));
  Control* f = pm.findControl("f");
  f->setFixedXY(QPoint(200, 100));
  f->setFixedWidth(40);
  EXPECT_TRUE(pm.layoutPending());
  pm.layoutIfNeeded(QSize(400, 300));
  EXPECT_EQ(f->pos(), QRect(200, 100, 40, 10));
}

TEST(SkinParse, MalformedSkinsAreRefusedWithAReason) {
  const char* bad[] = {
      "<Window><Gadget/></Window>",                                  // unknown element
      "<Window><Control width='wide'/></Window>",                    // bad number
      "<Window><Control bkcolor='red'/></Window>",                   // bad colour
      "<Window><Label><Control/></Label></Window>",                  // not a layout
      "<Window><HorizontalLayout></Window>",                         // broken XML
      "<Skin><Control/></Skin>",                                     // wrong root
  };
  for (const char* skin : bad) {
    PaintManager pm;
    QString error;
    EXPECT_FALSE(pm.loadSkin(QString::fromUtf8(skin), &error)) << skin;
    EXPECT_FALSE(error.isEmpty()) << skin;
    EXPECT_EQ(pm.root(), nullptr);
  }
}

TEST(ImageAttr, ParsesAttributeStringsAndBareNames) {
  const auto attr = skinwin::ImageAttr::parse(
      "file='focus/guide.png' source='720,0,1440,540' dest='10,20,730,560' fade='118'");
  EXPECT_EQ(attr.file, "focus/guide.png");
  EXPECT_EQ(attr.source, QRect(720, 0, 720, 540));
  EXPECT_EQ(attr.dest, QRect(10, 20, 720, 540));
  EXPECT_EQ(attr.fade, 118);
  const auto bare = skinwin::ImageAttr::parse("focus/trans.png");
  EXPECT_EQ(bare.file, "focus/trans.png");
  EXPECT_TRUE(bare.source.isNull());
  EXPECT_EQ(bare.fade, 255);
  EXPECT_TRUE(skinwin::ImageAttr::parse("file='a.png' source='1,2,3'").empty());
  EXPECT_TRUE(skinwin::ImageAttr::parse("file='a.png").empty());
}

// Pictures as skins use them: the source part, the destination inside the control,
// the fade read back as alpha; a missing picture draws nothing and is reported once.
TEST(ImageAttr, PaintsSourceDestAndFade) {
  spotlight_test::app();
  spotlight_test::SkinDir dir;
  QImage pic(4, 2, QImage::Format_ARGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) pic.setPixel(x, y, x < 2 ? 0xFFFF0000 : 0xFF0000FF);
  ASSERT_TRUE(pic.save(dir.path("pic.png")));

  std::vector<std::string> logged;
  static std::vector<std::string>* sink = nullptr;
  sink = &logged;
  LogSink::instance().setNarrowWriter([](int, std::string text) { sink->push_back(text); });

  PaintManager pm;
  ASSERT_TRUE(pm.loadSkin(
      "<Window size='40,10'><HorizontalLayout>"
      "<Control name='crop' width='10' bkimage=\"file='pic.png' source='2,0,4,2' dest='2,2,6,6'\"/>"
      "<Control name='whole' width='10' bkimage='pic.png'/>"
      "<Control name='faded' width='10' bkimage=\"file='pic.png' source='0,0,2,2' fade='118'\"/>"
      "<Control name='missing' width='10' bkimage='nothere.png'/>"
      "</HorizontalLayout></Window>"));
  pm.layout(QSize(40, 10));
  QImage out(40, 10, QImage::Format_ARGB32);
  for (int round = 0; round < 2; ++round) {
    out.fill(Qt::transparent);
    QPainter painter(&out);
    pm.paint(painter, out.rect());
  }
  // crop: the blue half stretched over (2,2)-(5,5) of the first control only.
  EXPECT_EQ(out.pixel(3, 3), 0xFF0000FFu);
  EXPECT_EQ(qAlpha(out.pixel(1, 1)), 0);
  EXPECT_EQ(qAlpha(out.pixel(7, 7)), 0);
  // whole: red on the left, blue on the right.
  EXPECT_EQ(out.pixel(11, 5), 0xFFFF0000u);
  EXPECT_EQ(out.pixel(18, 5), 0xFF0000FFu);
  // faded: red at 118/255.
  EXPECT_NEAR(qAlpha(out.pixel(25, 5)), 118, 1);
  EXPECT_EQ(qRed(QColor::fromRgba(out.pixel(25, 5)).rgb()), 255);
  // missing: nothing drawn, one report.
  EXPECT_EQ(qAlpha(out.pixel(35, 5)), 0);
  int reports = 0;
  for (const auto& line : logged) reports += line.find("nothere.png") != std::string::npos;
  EXPECT_EQ(reports, 1);
  LogSink::instance().setNarrowWriter(nullptr);

  EXPECT_EQ(pm.cachedImages(), 1);
  pm.removeImage("pic.png");
  EXPECT_EQ(pm.cachedImages(), 0);
  EXPECT_NE(pm.image("pic.png"), nullptr);
  pm.removeAllImages();
  EXPECT_EQ(pm.cachedImages(), 0);
}

// A picture read in the background: nothing of it meanwhile (this thread never reads
// it), then painted again once read; one let go before its read ends is dropped.
TEST(ImageAttr, PreloadedPictureShowsOnceReadAndOneLetGoMeanwhileIsDropped) {
  spotlight_test::app();
  spotlight_test::SkinDir dir;
  QImage pic(4, 2, QImage::Format_ARGB32);
  pic.fill(0xFFFF0000);
  ASSERT_TRUE(pic.save(dir.path("pic.png")));
  ASSERT_TRUE(pic.save(dir.path("other.png")));
  int repaints = 0;
  PaintManager pm([&](const QRect&) { ++repaints; });

  pm.preload("pic.png");
  EXPECT_EQ(pm.image("pic.png"), nullptr);
  ASSERT_TRUE(spotlight_test::pumpUntil([&] { return pm.cachedImages() == 1; }));
  const QImage* read = pm.image("pic.png");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->pixel(3, 1), 0xFFFF0000u);
  EXPECT_EQ(repaints, 1);

  pm.preload("other.png");
  pm.removeImage("other.png");
  spotlight_test::pumpFor(200);
  EXPECT_EQ(pm.cachedImages(), 1);
  EXPECT_EQ(repaints, 1);
}

TEST(SkinControls, FindControlAndBothVisibilities) {
  PaintManager pm;
  ASSERT_TRUE(pm.loadSkin("<Window size='100,100'><VerticalLayout name='root'>"
                          "<HorizontalLayout name='bar' height='50'><Button name='btn'/></HorizontalLayout>"
                          "</VerticalLayout></Window>"));
  pm.layout(QSize(100, 100));
  Control* bar = pm.findControl("bar");
  Control* btn = pm.findControl("btn");
  ASSERT_TRUE(bar && btn);
  EXPECT_EQ(pm.findControl("none"), nullptr);
  EXPECT_EQ(pm.controlAt(QPoint(10, 10)), btn);

  bar->setVisible(false);  // the child's own flag stays, its internal one goes
  EXPECT_FALSE(btn->isVisible());
  pm.layout(QSize(100, 100));
  EXPECT_NE(pm.controlAt(QPoint(10, 10)), btn);
  btn->setVisible(true);
  EXPECT_FALSE(btn->isVisible());
  btn->setInternVisible(true);
  EXPECT_TRUE(btn->isVisible());
  bar->setVisible(true);
  btn->setVisible(false);
  EXPECT_FALSE(btn->isVisible());
  EXPECT_TRUE(bar->isVisible());
}

class TestWindow : public skinwin::SkinWindow {
 public:
  explicit TestWindow(QString skin = "test.xml") : skin_(std::move(skin)) {}
  QString GetWindowClassName() const override { return "TestWnd"; }
  QString GetSkinFile() const override { return skin_; }

  std::vector<QString> clicks;
  std::vector<int> timers;
  std::vector<QString> notes;
  std::vector<uint32_t> messages;

 protected:
  void Notify(skinwin::Notification& msg) override {
    notes.push_back(msg.type);
    SkinWindow::Notify(msg);
  }
  void OnClick(skinwin::Notification& msg) override { clicks.push_back(msg.senderName()); }
  void OnTimer(int id) override { timers.push_back(id); }
  platform::LResult HandleMessage(uint32_t msg, platform::WParam w, platform::LParam l,
                                  bool& handled) override {
    messages.push_back(msg);
    if (msg == skinwin::WM_USER + 7) return static_cast<platform::LResult>(w * 2);
    return SkinWindow::HandleMessage(msg, w, l, handled);
  }

 private:
  QString skin_;
};

const char kButtons[] =
    "<Window size='300,100'><HorizontalLayout>"
    "<Button name='on' width='100'/><Button name='off' width='100' enabled='false'/>"
    "<Label name='text'/></HorizontalLayout></Window>";

TEST(SkinWindow, ClicksReachEnabledButtonsOnlyAndPointerMessagesComeFirst) {
  spotlight_test::app();
  spotlight_test::SkinDir dir;
  dir.write("test.xml", kButtons);
  TestWindow w;
  ASSERT_TRUE(w.Create({}));
  EXPECT_EQ(w.size(), QSize(300, 100));
  w.ShowWindow();
  EXPECT_TRUE(w.notes.empty());  // the first layout comes from the event loop
  spotlight_test::pumpUntil([&] { return !w.notes.empty(); });
  EXPECT_EQ(w.notes, std::vector<QString>{"windowinit"});
  QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(150, 50));  // disabled
  QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(250, 50));  // a label
  EXPECT_EQ(w.clicks, std::vector<QString>{"on"});
  w.FindControl("off")->setEnabled(true);
  QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(150, 50));
  EXPECT_EQ(w.clicks, (std::vector<QString>{"on", "off"}));
  // A press that leaves the button before the release is no click.
  QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseMove(&w, QPoint(250, 50));
  QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(250, 50));
  EXPECT_EQ(w.clicks.size(), 2u);
  // Pointer messages carry the point; the first of a press is WM_LBUTTONDOWN.
  auto down = std::find(w.messages.begin(), w.messages.end(), skinwin::WM_LBUTTONDOWN);
  EXPECT_NE(down, w.messages.end());
  EXPECT_EQ(skinwin::pointX(skinwin::makePointParam(-5, 1079)), -5);
  EXPECT_EQ(skinwin::pointY(skinwin::makePointParam(-5, 1079)), 1079);
  EXPECT_EQ(skinwin::pointY(skinwin::makePointParam(3, -2)), -2);
}

TEST(SkinWindow, TimersRestartAndStopById) {
  spotlight_test::app();
  spotlight_test::SkinDir dir;
  dir.write("test.xml", kButtons);
  TestWindow w;
  ASSERT_TRUE(w.Create({}));
  const auto fired = [&w](int id) { return static_cast<size_t>(std::count(w.timers.begin(), w.timers.end(), id)); };
  w.SetTimer(3, 120);
  w.SetTimer(4, 40);
  ASSERT_TRUE(pumpUntil([&] { return fired(4) > 0; }));
  // Restarted: its next tick comes a whole period after the restart. Measured from the
  // restart, not from the first start: on a busy machine the wait above can outlast
  // the first period, and 3 then ticked before the restart.
  const size_t threeBefore = fired(3);
  QElapsedTimer sinceRestart;
  sinceRestart.start();
  w.SetTimer(3, 120);
  w.KillTimer(4);
  const size_t fourFired = fired(4);
  ASSERT_TRUE(pumpUntil([&] { return fired(3) > threeBefore; }));
  EXPECT_GE(sinceRestart.elapsed(), 110);  // Qt's timers may tick up to 5 % early
  pumpFor(60);
  EXPECT_EQ(fired(4), fourFired);
  w.KillTimer(3);
  EXPECT_FALSE(w.timerRunning(3));
}

TEST(SkinWindow, ShowModalReturnsTheCloseResult) {
  spotlight_test::app();
  spotlight_test::SkinDir dir;
  dir.write("test.xml", kButtons);
  TestWindow w;
  ASSERT_TRUE(w.Create({}));
  QTimer::singleShot(30, &w, [&] { w.Close(7); });
  EXPECT_EQ(w.ShowModal(), 7);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.isClosing());
}

TEST(SkinWindow, QuittingWhileModalEndsBothLoops) {
  auto& app = spotlight_test::app();
  spotlight_test::SkinDir dir;
  dir.write("test.xml", kButtons);
  TestWindow w;
  ASSERT_TRUE(w.Create({}));
  int modal = -1;
  QTimer::singleShot(0, &w, [&] { modal = w.ShowModal(); });
  QTimer::singleShot(50, &app, [] { QCoreApplication::exit(3); });
  QTimer guard;  // the test's own bound
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(3000);
  EXPECT_EQ(app.exec(), 3);
  EXPECT_EQ(modal, 0);
}

TEST(SkinWindow, SendsOnItsOwnThreadAreDirectAndEndWithTheWindow) {
  spotlight_test::app();
  spotlight_test::SkinDir dir;
  dir.write("test.xml", kButtons);
  TestWindow w;
  ASSERT_TRUE(w.Create({}));
  EXPECT_EQ(w.SendMessage(skinwin::WM_USER + 7, 21), 42);
  w.Close(1);
  EXPECT_EQ(w.SendMessage(skinwin::WM_USER + 7, 21), 0);
}

}  // namespace
