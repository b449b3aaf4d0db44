// The overlay's pages and ink, driven through the drawing manager the way the
// drawing window, the hub and the bus drive it: strokes with a scripted engine
// (and once with the real one), erasing checked on the rendered page, undo and
// redo, the window map, page and clear requests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/draw/draw_scene.h"
#include "apps/classbar/src/toolbar/draw/draw_scene_set.h"
#include "apps/classbar/src/toolbar/draw/draw_view.h"
#include "apps/classbar/src/toolbar/draw/draw_window.h"
#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/wnd/ctrl_wnd_manager.h"
#include "apps/classbar/tests/hub_support.h"
#include "board/canvas/tests/fake_engine.h"
#include "common/qt/ink_ahead.h"
#include "platform/qt/dpi_awareness.h"

namespace {

QApplication& app() {
  static int argc = 1;
  static char arg0[] = "classbar_draw_model_test";
  static char* argv[] = {arg0, nullptr};
  static QApplication* instance = [] {
    platform::make_dpi_aware();
    return new QApplication(argc, argv);
  }();
  return *instance;
}

DrawManager& dm() { return DrawManager::instance(); }
DrawScene* page() { return dm().currentSceneSet()->currentScene(); }
DrawScene* shown() { return static_cast<DrawScene*>(dm().drawWindow()->graphicsView()->scene()); }

void input(std::initializer_list<DrawInput> events) {
  for (const DrawInput& e : events) dm().onMouseInput(e);
}

// A stroke of press, moves and release along the points.
void stroke(const std::vector<QPointF>& points) {
  for (std::size_t i = 0; i < points.size(); ++i)
    dm().onMouseInput({i == 0 ? 1 : i + 1 == points.size() ? 3 : 5, points[i]});
}

// A filled rectangle of ink as one stroke, straight into a set's current page.
QGraphicsPathItem* inkRect(DrawSceneSet* set, const QRectF& r) {
  QPainterPath path;
  path.addRect(r);
  auto* item = new QGraphicsPathItem(path);
  item->setBrush(Qt::black);
  item->setPen(Qt::NoPen);
  set->addItem(item, true);
  return item;
}

// The page's ink, without its background (the window sets that by the tool mode).
QImage render(QGraphicsScene* scene) {
  QImage image(scene->sceneRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const QBrush background = scene->backgroundBrush();
  scene->setBackgroundBrush(Qt::NoBrush);
  QPainter painter(&image);
  scene->render(&painter, QRectF(image.rect()), scene->sceneRect());
  scene->setBackgroundBrush(background);
  return image;
}

bool inkAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 128; }

// A gesture of the tool in hand from a random place over an 800 x 600 page: a
// press, `moves` moves of up to 60 px each way, a release. `uni(a, b)` draws a
// number in [a, b).
template <class Uniform>
void sweep(Uniform& uni, int moves) {
  QPointF at(uni(0, 800), uni(0, 600));
  dm().onMouseInput({1, at});
  for (int e = 0; e < moves; ++e) dm().onMouseInput({5, at += QPointF(uni(-60, 60), uni(-60, 60))});
  dm().onMouseInput({3, at});
}

// Each test starts from the "desktop" set in front, every page empty, select mode
// and the start pen, with a fresh engine instance of whatever engine is installed.
class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    WndController::instance().setRootObject(&root_);
    dm().init();
    dm().engine() = BeautifyEngine();
    dm().initEngine();
    dm().onCtrlWndChanged("桌面", "desktop");
    dm().clear("", true);
    dm().setDrawMode(0);
    dm().setPen(4, 3.0f, 0xFF1C1C);
    dm().setEraserSize(38, 46);
  }
  void TearDown() override {
    dm().clear("", true);
    dm().engine() = BeautifyEngine();
    WndController::instance().setRootObject(nullptr);
  }
  tbtest::RecordingRoot root_;
};

class OverlayModel : public Overlay {
 protected:
  FakeEngine fake_;  // installed before SetUp runs
};

class CountedItem : public QGraphicsPathItem {
 public:
  explicit CountedItem(int* deleted) : deleted_(deleted) { setPath(QPainterPath(QPointF(1, 1))); }
  ~CountedItem() override { ++*deleted_; }

 private:
  int* deleted_;
};

// A closed contour of an engine answer through `corners`, appended to `points`.
void appendContour(std::vector<StrokeSample>& points, const std::vector<QPointF>& corners) {
  for (std::size_t i = 0; i < corners.size(); ++i) {
    StrokeSample p;
    p.x = static_cast<float>(corners[i].x());
    p.y = static_cast<float>(corners[i].y());
    p.last = i + 1 == corners.size();
    points.push_back(p);
  }
}

}  // namespace

TEST_F(OverlayModel, AStrokeFeedsIdsFromZeroAndIsOneUndoStep) {
  dm().setDrawModeByName("pen");
  stroke({{100, 100}, {110, 100}, {120, 104}, {130, 110}});
  ASSERT_EQ(fake_.inputs.size(), 24u);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(fake_.sampleColumns(n)[2], std::to_string(n));
    EXPECT_EQ(fake_.sampleColumns(n)[3], n == 3 ? "0" : "1");
  }
  EXPECT_EQ(page()->inkItems().size(), 4);
  EXPECT_EQ(page()->undoStack()->count(), 1);
  EXPECT_TRUE(page()->pendingItems().isEmpty());
  EXPECT_EQ(root_.callsOf("destroyChildDlg").size(), 1u);  // after the press only

  stroke({{200, 200}, {210, 200}});  // the next stroke counts from 0 again
  EXPECT_EQ(fake_.sampleColumns(4)[2], "0");
  EXPECT_EQ(fake_.sampleColumns(5)[2], "1");
  page()->undo();
  EXPECT_EQ(page()->inkItems().size(), 4);
  page()->undo();
  EXPECT_TRUE(page()->inkItems().isEmpty());
  dm().redo();
  EXPECT_EQ(page()->inkItems().size(), 4);

  // Select mode draws nothing; the press still closes the dialogs.
  dm().setDrawModeByName("select");
  stroke({{300, 300}, {310, 300}});
  EXPECT_EQ(fake_.inputs.size(), 36u);
  EXPECT_EQ(root_.callsOf("destroyChildDlg").size(), 3u);
}

TEST_F(OverlayModel, EveryBrushShowsItsInkInThePenColour) {
  // Envelope brushes give contours; the others give points with half-widths,
  // drawn as a band with round ends (the pencil included).
  struct Row {
    int brush;
    std::vector<float> results;  // the engine's output for each of the two samples
  };
  const Row rows[] = {
      {4, {90, 90, 1, 130, 90, 1, 130, 110, 1, 90, 110, 0}},
      {2, {90, 90, 1, 130, 90, 1, 130, 110, 1, 90, 110, 0}},
      {1, {100, 100, 6, 1, 120, 100, 6, 1}},
      {3, {100, 100, 6, 1, 120, 100, 6, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.brush);
    dm().clear("", true);
    dm().setPen(row.brush, 3.0f, 0x10C5FF);
    dm().setDrawModeByName("pen");
    fake_.queuedResults = {row.results, row.results};
    stroke({{100, 100}, {120, 100}});
    const QImage image = render(page());
    EXPECT_EQ(image.pixel(110, 100), qRgb(0x10, 0xC5, 0xFF));
    EXPECT_EQ(image.pixel(101, 104), qRgb(0x10, 0xC5, 0xFF));  // inside the cap or contour
    EXPECT_FALSE(inkAt(image, 110, 130));
  }
}

TEST_F(OverlayModel, AReleaseWithoutEngineOutputStillEndsItsStroke) {
  dm().setDrawModeByName("pen");
  fake_.queuedResults = {{90, 90, 1, 95, 90, 1, 95, 95, 0}, {}};
  stroke({{92, 92}, {93, 93}});  // the release gives nothing
  EXPECT_EQ(page()->undoStack()->count(), 1);
  EXPECT_TRUE(page()->pendingItems().isEmpty());
  stroke({{200, 200}, {210, 210}});
  page()->undo();  // takes the second stroke only
  EXPECT_EQ(page()->inkItems().size(), 1);
}

// The engine answers a sample with the outline up to the one before, so the
// newest segment is shown ahead of it: at once, in the pen's colour and width,
// outside the page's ink and undo steps, and gone with every event below.
TEST_F(OverlayModel, ThePensNewestSegmentShowsAtOnceAndLeavesWithEveryEvent) {
  const QRgb pen = qRgb(0x10, 0xC5, 0xFF);
  auto aheadOn = [](DrawScene* p) {
    for (QGraphicsItem* item : p->items())
      if (item->type() == InkAheadItem::Type) return true;
    return false;
  };
  struct Row {
    const char* event;
    std::function<void()> run;
  };
  const Row rows[] = {
      {"release", [] { input({{3, {140, 100}}}); }},
      {"undo", [] { dm().undo(); }},
      {"redo", [] { dm().redo(); }},
      {"clear", [] { dm().clear("", false); }},
      {"clear of every set", [] { dm().clear("", true); }},
      {"next page", [] { dm().nextPage(); }},
      {"select", [] { dm().setDrawModeByName("select"); }},
      {"eraser", [] { dm().setDrawModeByName("eraser"); }},
      {"another window in front", [] { dm().onCtrlWndChanged("x", "XLMAIN"); }},
  };
  fake_.emptyResults = true;  // whatever shows is the segment
  for (const Row& row : rows) {
    SCOPED_TRACE(row.event);
    dm().onCtrlWndChanged("桌面", "desktop");
    dm().gotoPage(1, "desktop");
    dm().setPen(4, 6.0f, 0x10C5FF);
    dm().setDrawModeByName("pen");
    DrawScene* drawn = page();
    input({{1, {100, 100}}});
    EXPECT_EQ(render(drawn).pixel(100, 100), pen) << "a dot under the pen at the press";
    input({{5, {140, 100}}});
    QImage image = render(drawn);
    for (int x : {100, 120, 140}) EXPECT_EQ(image.pixel(x, 100), pen) << x;
    EXPECT_FALSE(inkAt(image, 120, 106)) << "the pen's width, not more";
    EXPECT_TRUE(drawn->inkItems().isEmpty());
    EXPECT_TRUE(drawn->pendingItems().isEmpty());
    EXPECT_EQ(drawn->undoStack()->count(), 0);

    row.run();
    EXPECT_FALSE(aheadOn(drawn));
    EXPECT_FALSE(inkAt(render(drawn), 120, 100));
    input({{3, {140, 100}}});
    dm().setDrawModeByName("select");
  }
}

// Once a paint of the whole view has drawn the pen's newest segment, the pen's
// own paints that follow cover the pen, not also the place where that segment was.
TEST_F(OverlayModel, ThePensPaintsStayAtThePenAfterAPaintOfTheWholeView) {
  struct PaintedAreas : QObject {
    std::vector<QRect> areas;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) areas.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
      return false;
    }
  } painted;
  fake_.emptyResults = true;  // whatever the pen shows is its newest segment
  QWidget* window = dm().drawWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QWidget* viewport = dm().drawWindow()->graphicsView()->viewport();
  dm().setDrawModeByName("pen");
  dm().onMouseInput({1, {60, 100}});
  for (int i = 1; i <= 3; ++i) dm().onMouseInput({5, {60.0 + 40 * i, 100}});
  viewport->repaint();
  viewport->installEventFilter(&painted);
  for (int i = 4; i <= 24; ++i) {
    dm().onMouseInput({5, {60.0 + 40 * i, 100}});
    QTest::qWait(5);
  }
  viewport->removeEventFilter(&painted);
  dm().onMouseInput({3, {1020, 100}});
  window->hide();
  // (A paint of the whole window, as after its showing, may come between.)
  int pens = 0;
  for (const QRect& area : painted.areas) {
    if (area == viewport->rect()) continue;
    ++pens;
    EXPECT_LT(area.width(), 200) << "a paint of the pen covered " << area.x() << " to " << area.right();
  }
  EXPECT_GT(pens, 10);
}

TEST_F(OverlayModel, TheWindowMapAndTheSetOfTheWindowInFront) {
  EXPECT_EQ(dm().sceneSets().size(), 46u);
  std::set<DrawSceneSet*> distinct;
  for (const auto& entry : dm().sceneSets()) distinct.insert(entry.second);
  EXPECT_EQ(distinct.size(), 42u);

  struct Row {
    const char* title;
    const char* className;
    const char* set;  // own key of the set, "" for none
  };
  const Row rows[] = {
      {"桌面", "desktop", "desktop"},
      {"SolvantaVexa-登录", "Qt5QWindowIcon", "desktop"},
      {"SolvantaVexa-主页", "XLMAIN", "XLMAIN"},  // class name before title
      {"anything", "screenClass", "ppt"},
      {"anything", "PP12FrameClass", "wps-normal"},
      {"lesson.pptx - WPS演示", "QWidget", "wps-normal"},
      {"lesson.pptx - WPS演示 幻灯片放映", "QWidget", "ppt"},
      {"notes.txt - WPS演示", "QWidget", ""},
      {"网络画板", "x", "netpad"},
      {"???互动", "x", "interact"},
      {"SolvantaVexa-课本聚焦", "x", "focus"},
      {"Untitled", "gedit", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    DrawSceneSet* set = dm().findSceneSet(row.title, row.className);
    EXPECT_EQ(set ? set->key() : std::string(), row.set);
  }
  EXPECT_EQ(dm().sceneSets().size(), 46u);  // no lookup adds a key
}

TEST_F(OverlayModel, WithNoSetInFrontTheOtherPageShowsAndPenInputDrawsNothing) {
  DrawScene* desktop = page();
  EXPECT_EQ(shown(), desktop);
  dm().setDrawModeByName("pen");
  EXPECT_FALSE(dm().drawWindow()->passThrough());

  dm().onCtrlWndChanged("Untitled", "gedit");
  EXPECT_EQ(dm().currentSceneSet(), nullptr);
  EXPECT_EQ(shown(), dm().sceneSet("OTHER")->currentScene());
  EXPECT_TRUE(dm().drawWindow()->passThrough());
  stroke({{100, 100}, {110, 100}});
  dm().undo();
  EXPECT_TRUE(shown()->inkItems().isEmpty());
  EXPECT_TRUE(desktop->inkItems().isEmpty());

  dm().onCtrlWndChanged("SolvantaVexa-登录", "x");  // shares the desktop's pages
  EXPECT_EQ(shown(), desktop);
  EXPECT_FALSE(dm().drawWindow()->passThrough());
}

TEST_F(OverlayModel, AToolWordEndsTheEraseGestureAndHidesTheMarker) {
  struct Row {
    const char* word;
    int mode;        // the mode afterwards
    bool hidden;     // marker hidden, gesture committed
  };
  const Row rows[] = {{"select", 0, true}, {"pen", 1, true}, {"draw", 2, true}, {"eraser", 2, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    dm().clear("", true);
    inkRect(dm().currentSceneSet(), QRectF(50, 90, 300, 20));
    dm().setDrawModeByName("eraser");
    input({{1, {100, 100}}, {5, {120, 100}}});  // a gesture in progress, over ink
    ASSERT_EQ(page()->eraserItem()->opacity(), 1);
    dm().setDrawModeByName(row.word);
    EXPECT_EQ(dm().currentDrawMode(), row.mode);
    EXPECT_EQ(page()->eraserItem()->opacity(), row.hidden ? 0 : 1);
    EXPECT_EQ(page()->undoStack()->count(), row.hidden ? 2 : 1);
    EXPECT_EQ(dm().drawWindow()->passThrough(), row.mode == 0);
    dm().setDrawModeByName("select");
  }
  // A gesture that touched nothing, or none at all, makes no undo step.
  dm().clear("", true);
  dm().setDrawModeByName("eraser");
  input({{1, {400, 400}}, {5, {420, 400}}, {3, {440, 400}}});
  dm().setDrawModeByName("pen");
  EXPECT_EQ(page()->undoStack()->count(), 0);

  // A new eraser size rescales the marker of every page of the current set.
  dm().gotoPage(2, "");
  dm().setEraserSize(60, 80);
  for (DrawScene* p : dm().currentSceneSet()->pages())
    EXPECT_EQ(p->eraserItem()->boundingRect(), QRectF(0, 0, 60, 80));
}

// A touch's stroke withdrawn as the pen comes down: the pen's leaves no ink, no
// undo step and no segment ahead, and the next stroke is drawn from its press; an
// erase gesture keeps what it cut, as one step, and its marker goes.
TEST_F(OverlayModel, AWithdrawnStrokeLeavesNoInkAndAWithdrawnWipeKeepsItsCut) {
  dm().setDrawModeByName("pen");
  stroke({{100, 300}, {110, 300}});  // a stroke before, one step
  input({{1, {100, 100}}, {5, {120, 100}}, {5, {140, 104}}, {DrawInput::kWithdraw, {140, 104}}});
  EXPECT_EQ(page()->inkItems().size(), 2);
  EXPECT_TRUE(page()->pendingItems().isEmpty());
  EXPECT_EQ(page()->undoStack()->count(), 1);
  EXPECT_EQ(page()->shownInkAhead(), nullptr);
  EXPECT_FALSE(inkAt(render(page()), 120, 100));
  const std::size_t samples = fake_.inputs.size() / 6;
  stroke({{300, 200}, {310, 200}, {320, 200}});
  EXPECT_EQ(fake_.sampleColumns(samples)[2], "0") << "the next stroke counts from its press";
  EXPECT_EQ(page()->inkItems().size(), 5);
  EXPECT_EQ(page()->undoStack()->count(), 2);
  input({{3, {320, 200}}});  // the touch's own lift, later: nothing

  dm().clear("", true);
  inkRect(dm().currentSceneSet(), QRectF(50, 90, 300, 20));
  dm().setDrawModeByName("eraser");
  input({{1, {100, 100}}, {5, {120, 100}}, {DrawInput::kWithdraw, {120, 100}}});
  EXPECT_FALSE(inkAt(render(page()), 110, 100));
  EXPECT_EQ(page()->undoStack()->count(), 2);  // the ink's and the cut's
  EXPECT_EQ(page()->eraserItem()->opacity(), 0);
  EXPECT_FALSE(page()->erasing());
}

TEST_F(OverlayModel, ClearScreenRequests) {
  struct Row {
    const char* key;
    bool all;
    std::set<std::string> cleared;  // own keys of the sets emptied
  };
  std::set<std::string> every;
  for (const auto& entry : dm().sceneSets()) every.insert(entry.second->key());
  const Row rows[] = {
      {"ppt", false, {"PPTFrameClass", "wps-normal", "paneClassDC", "ppt"}},
      {"poetry", false, {"poetry2"}},
      {"pollbox", false, {"interact"}},
      {"platform", false, {"photolist", "photo"}},
      {"XLMAIN", false, {"XLMAIN"}},  // a word that is itself a key
      {"nothing", false, {}},
      {"", false, {"desktop"}},  // the current page, undoably
      {"", true, every},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.key) + (row.all ? " all" : ""));
    std::set<DrawSceneSet*> sets;
    for (const auto& entry : dm().sceneSets()) sets.insert(entry.second);
    for (DrawSceneSet* set : sets) {
      set->clearPages();
      inkRect(set, QRectF(10, 10, 20, 20));
    }
    auto* event = new BaseEvent(CLEAR_SCREEN);
    event->setValue(QString::fromUtf8(row.key));
    event->setValue2(row.all);
    QCoreApplication::postEvent(&dm(), event);
    QCoreApplication::sendPostedEvents(&dm());
    for (DrawSceneSet* set : sets) {
      DrawScene* first = set->pages().value(1);
      const bool cleared = row.cleared.count(set->key()) != 0;
      EXPECT_EQ(first->inkItems().isEmpty(), cleared) << set->key();
      // A kind word clears for good; the current page's clear is an undo step.
      const int steps = set->key() == "desktop" && !row.all && !*row.key ? 2 : cleared ? 0 : 1;
      EXPECT_EQ(first->undoStack()->count(), steps) << set->key();
    }
  }
  inkRect(dm().currentSceneSet(), QRectF(10, 10, 20, 20));
  dm().clear("", false);
  dm().undo();
  EXPECT_EQ(page()->inkItems().size(), 1);
}

TEST_F(OverlayModel, GotoPageRequests) {
  DrawSceneSet* desktop = dm().currentSceneSet();
  DrawSceneSet* excel = dm().sceneSet("XLMAIN");
  struct Row {
    int index;
    const char* key;
    DrawSceneSet* set;  // the set shown afterwards
    int page;           // its page
  };
  const Row rows[] = {
      {3, "XLMAIN", excel, 3},    // created and shown; the current set stays
      {0, "XLMAIN", excel, 3},    // the page stays
      {-1, "XLMAIN", excel, 3},
      {2, "no such key", desktop, 2},  // the current set
      {1, "", desktop, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    auto* event = new BaseEvent(GOTO_PAGE);
    event->setValue(row.index);
    event->setValue2(QString::fromUtf8(row.key));
    QCoreApplication::postEvent(&dm(), event);
    QCoreApplication::sendPostedEvents(&dm());
    EXPECT_EQ(row.set->currentPage(), row.page);
    EXPECT_EQ(shown(), row.set->currentScene());
    EXPECT_EQ(dm().currentSceneSet(), desktop);
  }
  EXPECT_EQ(excel->pages().keys(), (QList<int>{1, 3}));
  excel->gotoPage(5);
  excel->prevPage();  // a page never visited is made, not left missing
  EXPECT_EQ(excel->currentPage(), 4);
  EXPECT_NE(excel->currentScene(), nullptr);
}

// A page word for another window while the whiteboard (which has no overlay
// pages) is in front with the pen: the overlay never takes the pointer, and
// "select" gives it back in every case.
TEST_F(OverlayModel, APageWordForAnotherWindowNeverTakesThePointer) {
  auto front = [](int id, const char* title, const char* className) {
    CtrlWndChangedEvent event(id, id == 0 ? 0x400001 : 0x500001, title, className);
    QCoreApplication::sendEvent(&WndController::instance(), &event);
  };
  front(0, "SolvantaVexa-白板", "folioboard");
  ASSERT_EQ(WndController::instance().ctrlWndId(), 0);
  ASSERT_EQ(dm().currentSceneSet(), nullptr);
  DrawScene* otherPage = dm().sceneSet("OTHER")->currentScene();
  dm().setDrawModeByName("pen");
  EXPECT_TRUE(dm().drawWindow()->passThrough());
  for (const char* from : {"desktop", "OTHER", "wps-normal", "screenClass", ""}) {
    for (int page : {-1, 0, 3}) {
      SCOPED_TRACE(std::string(from) + " " + std::to_string(page));
      auto* event = new BaseEvent(GOTO_PAGE);
      event->setValue(page);
      event->setValue2(QString::fromUtf8(from));
      QCoreApplication::postEvent(&dm(), event);
      QCoreApplication::sendPostedEvents(&dm());
      EXPECT_TRUE(dm().drawWindow()->passThrough());
      EXPECT_EQ(shown(), otherPage);
    }
  }
  EXPECT_EQ(dm().sceneSet("wps-normal")->currentPage(), 3);  // the page still turned
  dm().setDrawModeByName("select");
  EXPECT_TRUE(dm().drawWindow()->passThrough());
  dm().setDrawModeByName("eraser");
  EXPECT_TRUE(dm().drawWindow()->passThrough());

  // The desktop in front with the pen: its own page word keeps the pointer for
  // the pen, and "select" gives it back.
  front(3, "桌面", "desktop");
  dm().setDrawModeByName("pen");
  EXPECT_FALSE(dm().drawWindow()->passThrough());
  dm().gotoPage(2, "desktop");
  EXPECT_FALSE(dm().drawWindow()->passThrough());
  EXPECT_EQ(shown(), dm().sceneSet("desktop")->currentScene());
  dm().setDrawModeByName("select");
  EXPECT_TRUE(dm().drawWindow()->passThrough());
}

// A tool word while the pen is down (the bus's switchTools; a tap on the strip
// sets the mode the same way): the stroke ends there with its own step, and
// the overlay has the tool the strip shows through the release and after it.
TEST_F(OverlayModel, AToolWordMidStrokeLeavesTheOverlayWithTheToolTheStripShows) {
  CtrlWndChangedEvent desktop(3, 0x500001, "桌面", "desktop");
  QCoreApplication::sendEvent(&WndController::instance(), &desktop);
  struct Row {
    const char* word;
    int mode;
  };
  for (const Row& row : {Row{"eraser", 2}, Row{"select", 0}}) {
    SCOPED_TRACE(row.word);
    dm().clear("", true);
    dm().setDrawModeByName("pen");
    input({{1, {100, 100}}, {5, {140, 100}}});
    WndController::instance().switchTools(row.word);
    EXPECT_EQ(page()->undoStack()->count(), 1) << "the stroke ends at the word";
    input({{5, {200, 100}}, {3, {200, 100}}});
    EXPECT_EQ(page()->undoStack()->count(), 1);
    ASSERT_FALSE(root_.callsOf("switchTools").empty());
    EXPECT_EQ(root_.callsOf("switchTools").back().front().toString(), row.word);
    EXPECT_EQ(dm().currentDrawMode(), row.mode);
    EXPECT_EQ(dm().drawWindow()->passThrough(), row.mode == 0);
    dm().setDrawModeByName("select");
  }
}

// The page in front changes while the pen or the eraser is down, in every way it
// can: the stroke ends on the page it was drawn on, as at a release there, with
// an undo step of its own (the eraser's marker hides there); the next stroke on
// that page is a step of its own too.
TEST_F(OverlayModel, AStrokeUnderWayEndsOnItsPageWhenThePageInFrontChanges) {
  auto front = [](int id, const char* title, const char* className) {
    CtrlWndChangedEvent event(id, 0x500000 + id, title, className);
    QCoreApplication::sendEvent(&WndController::instance(), &event);
  };
  auto pageWord = [](int index, const char* key) {
    auto* event = new BaseEvent(GOTO_PAGE);
    event->setValue(index);
    event->setValue2(QString::fromUtf8(key));
    QCoreApplication::postEvent(&dm(), event);
    QCoreApplication::sendPostedEvents(&dm());
  };
  struct Row {
    const char* change;
    std::function<void()> leave;
    std::function<void()> back;
  };
  const Row rows[] = {
      {"another window in front (the watcher through the hub)",
       [&] { front(5, "lesson.pptx", "PP12FrameClass"); }, [&] { front(3, "桌面", "desktop"); }},
      {"another window in front (the overlay alone, the tool kept)",
       [] { dm().onCtrlWndChanged("lesson.pptx", "PP12FrameClass"); },
       [] { dm().onCtrlWndChanged("桌面", "desktop"); }},
      {"a window without pages in front", [] { dm().onCtrlWndChanged("Untitled", "gedit"); },
       [] { dm().onCtrlWndChanged("桌面", "desktop"); }},
      {"a page word", [&] { pageWord(2, ""); }, [&] { pageWord(1, ""); }},
      {"a page word for another window", [&] { pageWord(2, "XLMAIN"); }, [&] { pageWord(1, "desktop"); }},
      {"the next page", [] { dm().nextPage(); }, [] { dm().prevPage(); }},
  };
  for (const Row& row : rows) {
    for (const char* tool : {"pen", "eraser"}) {
      SCOPED_TRACE(std::string(row.change) + ", " + tool);
      const bool pen = std::string(tool) == "pen";
      front(3, "桌面", "desktop");
      dm().clear("", true);
      for (const auto& entry : dm().sceneSets()) entry.second->clearPages();
      DrawScene* a = page();
      if (!pen) inkRect(dm().currentSceneSet(), QRectF(20, 95, 560, 10));
      const int stepsBefore = a->undoStack()->count();
      dm().setDrawModeByName(tool);
      input({{1, {100, 100}}, {5, {110, 100}}, {5, {120, 100}}, {5, {130, 100}}, {5, {140, 100}}, {5, {150, 100}}});
      if (pen) {
        ASSERT_EQ(a->pendingItems().size(), 6);
      }
      const std::size_t fedBefore = fake_.inputs.size();

      row.leave();
      EXPECT_NE(shown(), a);
      EXPECT_TRUE(a->pendingItems().isEmpty()) << "ink of the stroke left without a step";
      EXPECT_EQ(a->undoStack()->count(), stepsBefore + 1) << "the stroke has no step of its own";
      EXPECT_EQ(a->eraserItem()->opacity(), 0);
      if (pen) {
        // Ended as at a release where the pen last was: the engine's outline up to there.
        ASSERT_EQ(fake_.inputs.size(), fedBefore + 6);
        EXPECT_EQ(fake_.sampleColumns(fedBefore / 6)[2], "6");
        EXPECT_EQ(fake_.sampleColumns(fedBefore / 6)[3], "0");
        EXPECT_EQ(a->inkItems().size(), 7);
      }
      const QImage left = render(a);

      // The tool, still down, goes on wherever it now works and is released.
      input({{5, {160, 100}}, {3, {170, 100}}});
      for (const auto& entry : dm().sceneSets())
        for (DrawScene* p : entry.second->pages()) {
          EXPECT_TRUE(p->pendingItems().isEmpty()) << entry.first << " keeps ink without a step";
          EXPECT_EQ(p->eraserItem()->opacity(), 0) << entry.first;
        }

      row.back();
      dm().setDrawModeByName(tool);
      ASSERT_EQ(page(), a);
      const int steps = a->undoStack()->count();
      const QImage now = render(a);
      if (pen) stroke({{300, 300}, {310, 300}, {320, 300}});
      else stroke({{300, 100}, {340, 100}});
      EXPECT_EQ(a->undoStack()->count(), steps + 1);
      dm().undo();  // the new stroke only
      EXPECT_TRUE(render(a) == now);
      while (a->undoStack()->index() > stepsBefore + 1) dm().undo();
      EXPECT_TRUE(render(a) == left);
      dm().undo();  // the stroke across the change, whole
      EXPECT_EQ(a->undoStack()->index(), stepsBefore);
      EXPECT_EQ(a->inkItems().size(), pen ? 0 : 1);
      EXPECT_TRUE(pen ? !inkAt(render(a), 120, 100) : inkAt(render(a), 120, 100));
      dm().setDrawModeByName("select");
    }
  }
}

// An undo or a redo while the pen or the eraser is down first ends what it has
// under way with a step of its own, then acts on the steps as they then are.
TEST_F(OverlayModel, AnUndoOrRedoInMidGestureEndsTheGestureWithItsOwnStepFirst) {
  DrawSceneSet* set = dm().currentSceneSet();
  DrawScene* p = page();
  const QImage empty = render(p);

  // The pen: the undo takes the stroke under way, never the one before it.
  dm().setDrawModeByName("pen");
  stroke({{100, 100}, {140, 100}, {180, 100}});
  const QImage one = render(p);
  input({{1, {100, 300}}, {5, {140, 300}}, {5, {180, 300}}});
  dm().undo();
  EXPECT_TRUE(p->pendingItems().isEmpty());
  EXPECT_TRUE(render(p) == one) << "the undo took another step than the stroke under way";
  dm().redo();
  const QImage two = render(p);
  EXPECT_FALSE(two == one);
  // Going on, the pen draws a stroke of its own; a release alone draws nothing.
  input({{5, {220, 300}}, {5, {260, 300}}, {3, {260, 300}}});
  EXPECT_EQ(p->undoStack()->count(), 3);
  dm().undo();
  EXPECT_TRUE(render(p) == two);
  input({{1, {400, 400}}, {5, {440, 400}}});
  dm().redo();  // the new stroke's step has dropped the redo, as any new step does
  input({{3, {440, 400}}});
  EXPECT_EQ(p->undoStack()->count(), 3);
  dm().undo();
  EXPECT_TRUE(render(p) == two);

  // The eraser: an undo takes the cut under way, not the ink under it nor an
  // earlier cut; a redo brings that cut back. (The marker stays at the eraser.)
  const auto inkOf = [](DrawScene* page) {
    DrawEraserItem* marker = page->eraserItem();
    const qreal shown = marker->opacity();
    marker->setOpacity(0);
    const QImage image = render(page);
    marker->setOpacity(shown);
    return image;
  };
  dm().clear("", true);
  inkRect(set, QRectF(20, 95, 560, 10));
  const QImage whole = inkOf(p);
  dm().setDrawModeByName("eraser");
  input({{1, {100, 100}}, {3, {140, 100}}});
  const QImage firstCut = inkOf(p);
  input({{1, {300, 100}}, {5, {340, 100}}});
  dm().undo();
  EXPECT_TRUE(inkOf(p) == firstCut) << "the undo took another step than the cut under way";
  EXPECT_EQ(p->eraserItem()->opacity(), 1);
  dm().undo();
  EXPECT_TRUE(inkOf(p) == whole);
  dm().redo();
  dm().redo();
  const QImage twoCuts = inkOf(p);
  input({{5, {380, 100}}, {3, {420, 100}}});  // going on: a cut of its own
  EXPECT_EQ(p->eraserItem()->opacity(), 0);
  EXPECT_EQ(p->undoStack()->count(), 4);
  dm().undo();
  EXPECT_TRUE(inkOf(p) == twoCuts);
  dm().undo();
  dm().undo();
  EXPECT_TRUE(inkOf(p) == whole);
  dm().undo();
  EXPECT_TRUE(inkOf(p) == empty);
  for (int i = 0; i < 4; ++i) dm().redo();
  EXPECT_FALSE(inkAt(inkOf(p), 400, 100));
  EXPECT_TRUE(inkAt(inkOf(p), 500, 100));

  // A clear for good takes the stroke under way with the ink: an undo and a redo
  // after it bring none of it back.
  dm().setDrawModeByName("pen");
  input({{1, {100, 500}}, {5, {140, 500}}});
  dm().clear("", true);
  dm().undo();
  dm().redo();
  input({{3, {140, 500}}});
  EXPECT_TRUE(p->inkItems().isEmpty());
  EXPECT_EQ(p->undoStack()->count(), 0);
}

TEST(OverlaySweep, TheBandBetweenTwoEraserPositionsInEveryDirection) {
  const QSizeF eraser(10, 20);
  const QPointF from(100, 100);
  // r1 spans x 95..105, y 90..110; r2 the same around `to`.
  struct Row {
    QPointF to;
    int direction;
    std::vector<QPointF> corners;  // A, B, C, D
  };
  const Row rows[] = {
      {{60, 100}, 0, {{95, 110}, {65, 110}, {65, 90}, {95, 90}}},
      {{60, 60}, 1, {{95, 110}, {55, 70}, {65, 50}, {105, 90}}},
      {{100, 60}, 2, {{95, 90}, {95, 70}, {105, 70}, {105, 90}}},
      {{140, 60}, 3, {{95, 90}, {135, 50}, {145, 70}, {105, 110}}},
      {{140, 100}, 4, {{105, 90}, {135, 90}, {135, 110}, {105, 110}}},
      {{140, 140}, 5, {{105, 90}, {145, 130}, {135, 150}, {95, 110}}},
      {{100, 140}, 6, {{105, 110}, {105, 130}, {95, 130}, {95, 110}}},
      {{60, 140}, 7, {{105, 110}, {65, 150}, {55, 130}, {95, 90}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.direction);
    EXPECT_EQ(DrawManager::strokeDirection(from, row.to), row.direction);
    const QPainterPath band = DrawManager::strokeOutline(from, row.to, eraser);
    ASSERT_EQ(band.elementCount(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(QPointF(band.elementAt(i)), row.corners[i]) << i;
    EXPECT_EQ(QPointF(band.elementAt(4)), row.corners[0]);
  }
  // No move: no band (its four corners fall together at the origin).
  EXPECT_EQ(DrawManager::strokeDirection(from, from), 8);
  EXPECT_TRUE(DrawManager::strokeOutline(from, from, eraser).boundingRect().isEmpty());
}

// Contours turning either way, overlapping and apart, fill their union: no hole
// where two overlap, the same pixels as uniting them.
TEST(OverlayContours, AnEnvelopeFillsTheUnionOfItsContoursWhicheverWayTheyTurn) {
  std::vector<StrokeSample> points;
  const auto contour = [&points](std::vector<QPointF> corners, bool clockwise) {
    if (!clockwise) std::reverse(corners.begin(), corners.end());
    appendContour(points, corners);
  };
  const auto square = [](float x, float y, float side) {
    return std::vector<QPointF>{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
  };
  contour(square(10, 10, 40), true);
  contour(square(30, 30, 40), false);  // overlaps the first, turning the other way
  contour(square(40, 15, 10), false);  // inside the first
  contour(square(80, 80, 10), true);   // apart
  // A contour crossing itself (as the nib's hook does), each of its loops
  // overlapped by a square turning against it.
  contour({{60, 2}, {96, 26}, {96, 2}, {60, 26}}, true);
  contour(square(62, 10, 6), true);
  contour(square(88, 10, 6), false);
  const QPainterPath outline = DrawManager::contourOutline(points);

  // The union, pixel by pixel: each contour filled where it winds, one over another.
  QImage united(100, 100, QImage::Format_ARGB32_Premultiplied), filled = united;
  united.fill(Qt::transparent);
  filled.fill(Qt::transparent);
  {
    QPainter painter(&united);
    QPolygonF part;
    for (const StrokeSample& p : points) {
      part << QPointF(p.x, p.y);
      if (!p.last) continue;
      QPainterPath path;
      path.addPolygon(part);
      path.setFillRule(Qt::WindingFill);
      painter.fillPath(path, Qt::black);
      part.clear();
    }
  }
  const auto filledBy = [&filled](const QPainterPath& path) {
    QImage image = filled;
    QPainter(&image).fillPath(path, Qt::black);
    return image;
  };
  EXPECT_EQ(filledBy(outline), united);
  // Points after the last contour end close no contour and fill nothing; an
  // answer without any contour end fills nothing at all.
  std::vector<StrokeSample> unclosed = points;
  for (const QPointF& p : square(5, 55, 40)) {
    StrokeSample s;
    s.x = static_cast<float>(p.x());
    s.y = static_cast<float>(p.y());
    unclosed.push_back(s);
  }
  EXPECT_EQ(filledBy(DrawManager::contourOutline(unclosed)), united);
  std::vector<StrokeSample> noEnd = points;
  for (StrokeSample& p : noEnd) p.last = false;
  EXPECT_TRUE(DrawManager::contourOutline(noEnd).isEmpty());
  for (const QPointF& inside :
       {QPointF(40, 40), QPointF(45, 20), QPointF(60, 60), QPointF(85, 85), QPointF(65, 13), QPointF(91, 13)})
    EXPECT_TRUE(outline.contains(inside)) << inside.x() << "," << inside.y();
  for (const QPointF& outside : {QPointF(75, 40), QPointF(78, 5)})
    EXPECT_FALSE(outline.contains(outside)) << outside.x() << "," << outside.y();
  EXPECT_TRUE(DrawManager::contourOutline({}).isEmpty());
}

// A contour beyond the polygon clipper's range (a far point of a broken answer)
// costs nothing of the others: the answer still fills each contour, and nothing
// throws.
TEST(OverlayContours, AContourBeyondTheClippersRangeLeavesTheOthersWhole) {
  // Beyond the range the clipper checks, and beyond what its integers hold.
  for (const float away : {6e15f, 1e16f}) {
    SCOPED_TRACE(away);
    std::vector<StrokeSample> points;
    appendContour(points, {{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    appendContour(points, {{30, 30}, {30, 70}, {70, 70}, {70, 30}});  // turning the other way
    appendContour(points, {{away, away}, {away * 1.001, away}, {away, away * 1.001}});
    const QPainterPath outline = DrawManager::contourOutline(points);
    for (const QPointF& inside : {QPointF(20, 20), QPointF(40, 40), QPointF(60, 60)})
      EXPECT_TRUE(outline.contains(inside)) << inside.x() << "," << inside.y();
    for (const QPointF& outside : {QPointF(60, 20), QPointF(20, 60)})
      EXPECT_FALSE(outline.contains(outside)) << outside.x() << "," << outside.y();
  }
}

TEST_F(OverlayModel, AJumpOfTheEraserCutsTheGapAndUndoRestoresTheInkExactly) {
  DrawSceneSet* set = dm().currentSceneSet();
  QGraphicsPathItem* bar = inkRect(set, QRectF(20, 95, 560, 10));
  QGraphicsPathItem* post = inkRect(set, QRectF(295, 20, 10, 400));
  const QPainterPath barBefore = bar->path(), postBefore = post->path();
  const QImage before = render(page());

  // Rightward by 200 (the eraser is 38 wide); the band reaches the post.
  dm().setDrawModeByName("eraser");
  input({{1, {100, 100}}, {3, {300, 100}}});
  EXPECT_EQ(page()->eraserItem()->opacity(), 0);
  EXPECT_EQ(page()->undoStack()->count(), 3);
  const QImage after = render(page());
  for (int x : {85, 150, 200, 290, 300, 315}) EXPECT_FALSE(inkAt(after, x, 100)) << x;
  for (int x : {30, 75, 325, 500}) EXPECT_TRUE(inkAt(after, x, 100)) << x;
  EXPECT_TRUE(inkAt(after, 300, 50));
  EXPECT_TRUE(inkAt(after, 300, 300));

  dm().undo();
  EXPECT_EQ(bar->path(), barBefore);
  EXPECT_EQ(post->path(), postBefore);
  EXPECT_EQ(render(page()), before);
  dm().redo();
  EXPECT_EQ(render(page()), after);
  dm().undo();
  dm().redo();  // again: the shapes recorded by the first undo
  EXPECT_EQ(render(page()), after);
}

// The eraser finds the items it cuts through the page's own index of item
// bounds. Whatever happened to the ink (drawn, cut, undone, redone, cleared with
// or without an undo step, on whichever page), the index names exactly the items
// that testing every item of the page names, for boxes and for eraser sweeps.
TEST_F(OverlayModel, IndexFindsTheInkThatTestingEveryItemFinds) {
  std::mt19937 rng(20261213);
  const auto uni = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  DrawSceneSet* set = dm().currentSceneSet();
  const QSizeF eraser(38, 46);
  const auto sameAsExhaustive = [&](int step) {
    for (int q = 0; q < 20; ++q) {
      const QPointF from(uni(-30, 830), uni(-30, 630));
      QPainterPath area;
      area.setFillRule(Qt::WindingFill);
      if (q % 2) {
        area.addRect(QRectF(from, QSizeF(uni(1, 250), uni(1, 250))));
      } else {
        area.addRect(DrawManager::eraserRect(from, eraser));
        area = area.united(DrawManager::strokeOutline(from, from + QPointF(uni(-120, 120), uni(-120, 120)), eraser));
      }
      const QList<QGraphicsPathItem*> indexed = page()->inkMeeting(area);
      const QList<QGraphicsPathItem*> every = page()->inkMeeting(area, true);
      const QSet<QGraphicsPathItem*> a(indexed.begin(), indexed.end());
      const QSet<QGraphicsPathItem*> b(every.begin(), every.end());
      ASSERT_EQ(indexed.size(), a.size()) << "an item named twice, step " << step;
      ASSERT_EQ(a, b) << "step " << step;
    }
  };
  dm().setDrawModeByName("eraser");
  const auto addInk = [&] { inkRect(set, QRectF(uni(0, 760), uni(0, 560), uni(2, 90), uni(2, 40))); };
  for (int page = 3; page >= 1; --page) {
    set->gotoPage(page);
    for (int i = 0; i < 40; ++i) addInk();
  }
  for (int step = 0; step < 300; ++step) {
    switch (rng() % 12) {
      case 0:
      case 1:
      case 2: addInk(); break;
      case 3:
      case 4:
      case 5: sweep(uni, 4); break;
      case 6:
      case 7: dm().undo(); break;
      case 8: dm().redo(); break;
      case 9: set->gotoPage(1 + static_cast<int>(rng() % 3)); break;
      case 10: dm().onMouseInput({1, QPointF(uni(0, 800), uni(0, 600))}); break;  // a gesture left open
      case 11:
        if (rng() % 3 == 0) set->clear();
        else if (rng() % 4 == 0) set->clearPages();
        break;
    }
    sameAsExhaustive(step);
  }
}

// The view lays a picture of the ink under the items it draws as they are.
// Whatever happens to the ink (strokes ended or left open, erased, undone and
// redone, also during a stroke, cleared, pages switched), the view with its
// picture shows what drawing every item shows, and makes the picture whole only
// when the page changed or was cleared.
TEST_F(OverlayModel, ThePictureOfTheInkShowsWhatDrawingEveryItemShows) {
  std::mt19937 rng(20261213);
  const auto uni = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto* view = static_cast<DrawView*>(dm().drawWindow()->graphicsView());
  DrawSceneSet* set = dm().currentSceneSet();
  const auto piece = [&] {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QPointF(uni(0, 780), uni(0, 580)), uni(2, 60), uni(2, 30));
    auto* item = new QGraphicsPathItem(path);
    item->setBrush(QColor::fromHsv(static_cast<int>(rng() % 360), 200, 220, 160 + static_cast<int>(rng() % 96)));
    item->setPen(Qt::NoPen);
    return item;
  };
  const auto alike = [](const QImage& pictured, const QImage& drawn) {
    if (pictured.size() != drawn.size()) return false;
    for (int y = 0; y < drawn.height(); ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(pictured.constScanLine(y));
      const auto* b = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
      for (int x = 0; x < drawn.width(); ++x) {
        // (Ink laid over ink already composed may round a step apart.)
        if (std::abs(qRed(a[x]) - qRed(b[x])) > 2 || std::abs(qGreen(a[x]) - qGreen(b[x])) > 2 ||
            std::abs(qBlue(a[x]) - qBlue(b[x])) > 2 || std::abs(qAlpha(a[x]) - qAlpha(b[x])) > 2)
          return false;
      }
    }
    return true;
  };
  // The view painted whole with the picture, and in parts as the pen's paints
  // are (without the view's lookup of the items), against every item drawn.
  const auto inParts = [&] {
    QWidget* viewport = view->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < image.height(); y += 150)
      for (int x = 0; x < image.width(); x += 200) {
        const QRegion part(QRect(x, y, 200, 150));
        viewport->render(&image, QPoint(x, y), part);
      }
    return image;
  };
  const auto shows = [&] {
    view->setPictureOn(true);
    const QImage whole = view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage parts = inParts();
    view->setPictureOn(false);
    const QImage drawn = view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    view->setPictureOn(true);
    return alike(whole, drawn) && alike(parts, drawn);
  };

  dm().setDrawModeByName("eraser");
  for (int i = 0; i < 30; ++i) {
    for (int k = 0; k < 3; ++k) set->addItem(piece(), false);
    page()->endStroke();
  }
  ASSERT_TRUE(shows());
  // A stroke's pieces are one top-level item of the page (which the scene walks
  // at every change), beside the eraser's marker.
  int topLevel = 0;
  for (QGraphicsItem* item : page()->items())
    if (!item->parentItem()) ++topLevel;
  EXPECT_EQ(topLevel, 31);
  int wholeAgain = view->pictureBuilds();  // at most one more for each switch or clear
  for (int step = 0; step < 150; ++step) {
    const unsigned op = rng() % 11;
    switch (op) {
      case 10: {  // the pen, its newest segment shown ahead of the engine
        dm().setDrawModeByName("pen");
        QPointF at(uni(0, 800), uni(0, 600));
        dm().onMouseInput({1, at});
        for (int e = 0; e < 3; ++e) dm().onMouseInput({5, at += QPointF(uni(-40, 40), uni(-40, 40))});
        ASSERT_TRUE(shows()) << "step " << step << ", the pen held down";
        dm().onMouseInput({3, at});
        dm().setDrawModeByName("eraser");
        break;
      }
      case 0:
      case 1:
      case 2:
        for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) set->addItem(piece(), false);
        if (op != 2) page()->endStroke();  // else left open, over the finished ink
        break;
      case 3: sweep(uni, 3); break;
      case 4:
      case 5: dm().undo(); break;
      case 6: dm().redo(); break;
      case 7:
        set->gotoPage(1 + static_cast<int>(rng() % 2));
        dm().showSceneSet(set);
        ++wholeAgain;
        break;
      case 8:
        if (rng() % 3 == 0) {
          set->clear();
          ++wholeAgain;
        } else if (rng() % 3 == 0) {
          set->clearPages();  // for good
          dm().showSceneSet(set);
          ++wholeAgain;
        }
        break;
      case 9: page()->endStroke(); break;
    }
    ASSERT_TRUE(shows()) << "step " << step << ", operation " << op;
  }
  EXPECT_LE(view->pictureBuilds(), wholeAgain);

  // A cut that takes an end off an item makes its bounds smaller; undone and
  // redone, the end comes back and goes again.
  page()->endStroke();
  inkRect(set, QRectF(100, 500, 300, 8));
  ASSERT_TRUE(shows());
  input({{1, {390, 504}}, {5, {420, 504}}, {3, {420, 504}}});
  ASSERT_TRUE(shows());
  dm().undo();
  ASSERT_TRUE(shows());
  dm().redo();
  ASSERT_TRUE(shows());
}

TEST_F(OverlayModel, TheEraserSkipsItsMarkerByIdentity) {
  // Without an image the marker has no shape, and the first hit is the ink.
  page()->eraserItem()->setPixmap(QPixmap());
  QGraphicsPathItem* ink = inkRect(dm().currentSceneSet(), QRectF(90, 90, 20, 20));
  dm().setDrawModeByName("eraser");
  input({{1, {100, 100}}, {3, {100, 100}}});
  EXPECT_TRUE(ink->path().isEmpty());
  EXPECT_EQ(page()->inkItems().size(), 1);  // an item erased whole stays in the page
}

TEST_F(OverlayModel, ThirtyOneStrokesLeaveThirtyUndoStepsAndFreeWhatNoStepNames) {
  int deleted = 0;
  DrawScene* p = page();
  for (int i = 0; i < 31; ++i) p->addPathItem(new CountedItem(&deleted), true);
  EXPECT_EQ(p->undoStack()->count(), 30);
  for (int i = 0; i < 40; ++i) p->undo();
  EXPECT_EQ(p->inkItems().size(), 1);  // the first stroke can no longer be undone
  EXPECT_EQ(deleted, 0);
  // A new step drops the 30 undone ones, and their items with them.
  p->addPathItem(new CountedItem(&deleted), true);
  EXPECT_EQ(deleted, 30);
  EXPECT_EQ(p->undoStack()->count(), 1);
  // A clear for good deletes everything it took out.
  dm().clear("desktop", false);
  EXPECT_EQ(deleted, 32);
  EXPECT_EQ(p->items().size(), 1);  // the marker
}

TEST_F(OverlayModel, UndoingAClearLeavesTheRestoredInkOutOfTheNextStroke) {
  DrawSceneSet* set = dm().currentSceneSet();
  inkRect(set, QRectF(10, 10, 20, 20));
  inkRect(set, QRectF(50, 10, 20, 20));
  dm().clear("", false);
  EXPECT_TRUE(page()->inkItems().isEmpty());
  EXPECT_EQ(page()->eraserItem()->scene(), page());
  dm().undo();
  EXPECT_EQ(page()->inkItems().size(), 2);
  EXPECT_TRUE(page()->pendingItems().isEmpty());

  dm().setDrawModeByName("pen");
  stroke({{200, 200}, {210, 200}});
  dm().undo();  // the stroke only
  EXPECT_EQ(page()->inkItems().size(), 2);
  EXPECT_EQ(page()->eraserItem()->scene(), page());
  // Nothing to clear makes no step.
  dm().clear("desktop", false);
  const int steps = page()->undoStack()->count();
  dm().clear("", false);
  EXPECT_EQ(page()->undoStack()->count(), steps);
}

TEST_F(OverlayModel, RemovingTheSetInFrontAndClearingTheShownPage) {
  // An image window in front, then its set goes: the window is looked up again.
  dm().addSceneSet("photo.ppt");
  dm().addSceneSet("photo.ppt");  // a title that is a key keeps its set
  EXPECT_EQ(dm().sceneSets().size(), 47u);
  dm().onCtrlWndChanged("photo.ppt", "QWidget");
  DrawSceneSet* image = dm().currentSceneSet();
  ASSERT_EQ(image->key(), "photo.ppt");
  dm().gotoPage(2, "");
  QPointer<DrawScene> first = image->pages().value(1), second = image->currentScene();
  dm().removeSceneSet("photo.ppt");
  EXPECT_EQ(dm().currentSceneSet(), dm().sceneSet("wps-normal"));
  EXPECT_EQ(shown(), dm().sceneSet("wps-normal")->currentScene());
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second.isNull());
  dm().removeSceneSet("photo.ppt");  // gone already: nothing
  EXPECT_EQ(dm().sceneSets().size(), 46u);

  // Clearing deletes the shown page 2: page 1 of its set takes its place.
  dm().onCtrlWndChanged("桌面", "desktop");
  dm().gotoPage(2, "");
  QPointer<DrawScene> pageTwo = shown();
  dm().clear("", true);
  EXPECT_TRUE(pageTwo.isNull());
  EXPECT_EQ(shown(), dm().currentSceneSet()->pages().value(1));
  EXPECT_EQ(dm().currentSceneSet()->currentPage(), 1);
}

TEST_F(OverlayModel, ImageWindowsHavePagesUntilThePlatformIsCleared) {
  startCtrlWndManager(nullptr);  // offscreen: the watcher without its thread
  for (const char* title : {"image-1", "image-2"}) {
    auto* event = new BaseEvent(ADD_IMAGE_WINDOW);
    event->setValue(QString::fromUtf8(title));
    QCoreApplication::postEvent(&WndController::instance(), event);
  }
  QCoreApplication::sendPostedEvents(&WndController::instance());
  ASSERT_NE(dm().sceneSet("image-2"), nullptr);
  dm().onCtrlWndChanged("image-2", "Qt5QWindowIcon");
  EXPECT_EQ(dm().currentSceneSet()->key(), "image-2");

  dm().clear("platform", false);
  EXPECT_EQ(dm().sceneSet("image-1"), nullptr);
  EXPECT_EQ(dm().sceneSet("image-2"), nullptr);
  EXPECT_EQ(dm().currentSceneSet(), nullptr);  // nothing else matches the window in front
  EXPECT_EQ(shown(), dm().sceneSet("OTHER")->currentScene());
  EXPECT_EQ(dm().sceneSets().size(), 46u);
}

// An image window's title that names a window of the overlay's own map (a word
// from any program) takes nothing from that window: the platform's clear then
// deletes no set another key still maps to, and no view is left on a deleted page.
TEST_F(OverlayModel, AnImageWindowNamingAWindowOfTheMapLeavesItsPagesAlone) {
  struct Row {
    const char* key;    // named by the word
    const char* other;  // a key sharing its set, if any
    const char* title;  // a window in front that finds the set afterwards
    const char* className;
  };
  const Row rows[] = {
      {"wps-normal", "PP12FrameClass", "lesson.pptx", "PP12FrameClass"},
      {"desktop", "SolvantaVexa-登录", "桌面", "desktop"},
      {"SolvantaVexa-网络画板", "网络画板", "网络画板", "Qt5QWindowIcon"},
      {"SpotlightWnd", "SolvantaVexa-课本聚焦", "SolvantaVexa-课本聚焦", "Qt5QWindowIcon"},
      {"XLMAIN", nullptr, "book.xlsx", "XLMAIN"},
      {"OTHER", nullptr, "an unwatched window", "Unwatched"},
  };
  startCtrlWndManager(nullptr);  // offscreen: the watcher without its thread
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    DrawSceneSet* set = dm().sceneSet(row.key);
    ASSERT_NE(set, nullptr);
    QPointer<DrawScene> first = set->currentScene();
    inkRect(set, QRectF(10, 10, 20, 20));
    dm().onCtrlWndChanged(row.title, row.className);
    auto* event = new BaseEvent(ADD_IMAGE_WINDOW);
    event->setValue(QString::fromUtf8(row.key));
    QCoreApplication::postEvent(&WndController::instance(), event);
    QCoreApplication::sendPostedEvents(&WndController::instance());

    dm().clear("platform", false);
    EXPECT_EQ(dm().sceneSet(row.key), set);
    if (row.other) {
      EXPECT_EQ(dm().sceneSet(row.other), set);
    }
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->inkItems().size(), 1) << "the window's ink stays";
    dm().onCtrlWndChanged("桌面", "desktop");
    dm().onCtrlWndChanged(row.title, row.className);
    EXPECT_EQ(shown(), first.data());
    EXPECT_EQ(dm().sceneSets().size(), 46u);
    first->clearItems(false);
  }
}

TEST_F(Overlay, TheRealEngineDrawsPenAndPencilStrokes) {
  for (int brush : {4, 1}) {
    SCOPED_TRACE(brush);
    dm().clear("", true);
    dm().setPen(brush, 6.0f, 0x000000);
    dm().setDrawModeByName("pen");
    std::vector<QPointF> points;
    for (int i = 0; i < 12; ++i) points.emplace_back(100 + i * 15, 200);
    stroke(points);
    EXPECT_EQ(page()->undoStack()->count(), 1);
    const QImage image = render(page());
    int inked = 0;
    for (int x = 120; x < 240; x += 10)
      for (int y = 195; y <= 205; ++y)
        if (inkAt(image, x, y)) {
          ++inked;
          break;
        }
    EXPECT_GE(inked, 10);
    EXPECT_FALSE(inkAt(image, 150, 260));
  }
}
