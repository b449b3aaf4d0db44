// A seeded random session on the toolbar's overlay, driven as the drawing window,
// the watcher, the hub and the bus drive it: strokes and erasing, windows coming
// to the front (those sharing a set among them), image windows named by a word
// (titles of the overlay's own windows among them), page words, clears of every
// kind and undo and redo, many of them in the middle of a stroke or an erase.
// After every step: every window of the map keeps the set it had (the keys that
// share one still share it), image windows have sets exactly until the
// platform's clear, the set in front and the page on the view belong to the map,
// every page's steps and pending ink name items of that page, only the page in
// front holds a stroke under way (pending ink, a shown eraser marker) and only
// while the pointer is down, and an undo and a redo of the page in front leave its
// pixels as they were. With the pointer down that undo first ends the stroke under
// way, so it is made after a third of those steps only: the others leave strokes
// under way for the window and page changes that follow. At the end, on every
// page, undoing every step leaves it empty and redoing them all brings it back.
//
// The seed is printed; SESSION_SEED=<seed> runs that session again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QUndoStack>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "apps/classbar/src/toolbar/draw/draw_commands.h"
#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/draw/draw_scene.h"
#include "apps/classbar/src/toolbar/draw/draw_scene_set.h"
#include "apps/classbar/src/toolbar/draw/draw_window.h"
#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/wnd/ctrl_wnd_manager.h"
#include "apps/classbar/tests/hub_support.h"
#include "board/canvas/tests/fake_engine.h"
#include "common/qt/ink_ahead.h"
#include "platform/qt/dpi_awareness.h"

namespace {

constexpr int kSteps = 400;

QApplication& app() {
  static int argc = 1;
  static char arg0[] = "classbar_overlay_session_test";
  static char* argv[] = {arg0, nullptr};
  static QApplication* instance = [] {
    platform::make_dpi_aware();
    return new QApplication(argc, argv);
  }();
  return *instance;
}

DrawManager& dm() { return DrawManager::instance(); }
QGraphicsScene* shown() { return dm().drawWindow()->graphicsView()->scene(); }

// The page's ink and eraser marker, without its background (the window sets that
// by the tool); the pen's newest segment, shown ahead of the engine's outline, is
// no ink of the page.
QImage render(DrawScene* page) {
  QImage image(page->sceneRect().size().toSize() / 2, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  InkAheadItem* ahead = page->shownInkAhead();
  const bool aheadShown = ahead && ahead->isVisible();
  if (aheadShown) ahead->setVisible(false);
  const QBrush background = page->backgroundBrush();
  page->setBackgroundBrush(Qt::NoBrush);
  QPainter painter(&image);
  page->render(&painter, QRectF(image.rect()), page->sceneRect());
  page->setBackgroundBrush(background);
  if (aheadShown) ahead->setVisible(true);
  return image;
}

struct Front {
  const char* title;
  const char* className;
};

class OverlaySession : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    WndController::instance().setRootObject(&root_);
    dm().init();
    dm().engine() = BeautifyEngine();
    dm().initEngine();
    startCtrlWndManager(nullptr);  // offscreen: the watcher without its thread
    dm().clear("platform", false);  // no image window left by another test
    dm().onCtrlWndChanged("桌面", "desktop");
    dm().clear("", true);
    dm().setDrawMode(0);
    dm().setPen(4, 3.0f, 0xFF1C1C);
    dm().setEraserSize(38, 46);
    for (const auto& [key, set] : dm().sceneSets()) fixed_[key] = set;
  }
  void TearDown() override {
    dm().clear("platform", false);
    dm().onCtrlWndChanged("桌面", "desktop");
    dm().clear("", true);
    dm().engine() = BeautifyEngine();
    WndController::instance().setRootObject(nullptr);
  }

  void check(const std::set<std::string>& images, bool down) {
    const std::map<std::string, DrawSceneSet*>& sets = dm().sceneSets();
    for (const auto& [key, set] : fixed_) {
      const auto it = sets.find(key);
      ASSERT_NE(it, sets.end()) << "the window map lost " << key;
      ASSERT_EQ(it->second, set) << "the window map's " << key << " has another set";
    }
    std::set<std::string> imageKeys;
    std::set<const DrawSceneSet*> live;
    for (const auto& [key, set] : sets) {
      live.insert(set);
      if (!fixed_.count(key)) imageKeys.insert(key);
    }
    ASSERT_EQ(imageKeys, images);

    const DrawSceneSet* front = dm().currentSceneSet();
    ASSERT_TRUE(!front || live.count(front)) << "the set in front is not in the map";
    bool onView = false;
    for (const DrawSceneSet* set : live) onView = onView || set->holds(static_cast<DrawScene*>(shown()));
    ASSERT_TRUE(onView) << "the view shows a page of no set";

    const DrawScene* drawn = front && down ? front->currentScene() : nullptr;
    for (const DrawSceneSet* set : live) {
      for (DrawScene* page : set->pages()) {
        if (page != drawn) {
          ASSERT_TRUE(page->pendingItems().isEmpty()) << "ink of a stroke without its step on " << set->key();
          ASSERT_EQ(page->eraserItem()->opacity(), 0) << "the eraser marker shows on " << set->key();
        }
        const auto inPage = [page](const QGraphicsPathItem* item) {
          return item->scene() == page || item->scene() == nullptr;
        };
        for (const QGraphicsPathItem* item : page->pendingItems())
          ASSERT_EQ(item->scene(), page) << "pending ink out of its page";
        for (int i = 0; i < page->undoStack()->count(); ++i) {
          const auto* step = static_cast<const DrawUndoCommand*>(page->undoStack()->command(i));
          for (const QGraphicsPathItem* item : step->items()) ASSERT_TRUE(inPage(item)) << "a step's item";
        }
      }
    }
  }

  // The page in front's last step undone and redone: its pixels as they were
  // (with the pointer down, the stroke under way ended by the undo is that step).
  void checkUndoRedo() {
    DrawSceneSet* front = dm().currentSceneSet();
    if (!front) return;
    DrawScene* page = front->currentScene();
    const QImage before = render(page);
    int moves = 0;  // of the stack's index: an undo that undid nothing moves none
    const QMetaObject::Connection counting =
        QObject::connect(page->undoStack(), &QUndoStack::indexChanged, [&moves] { ++moves; });
    dm().undo();
    QObject::disconnect(counting);
    if (moves == 0) return;
    dm().redo();
    EXPECT_TRUE(render(page) == before) << "the page in front after the undo and redo of its last step";
  }

  // Every page of every set: undoing every step leaves it empty (unless the
  // stack is full: its oldest steps may have gone), redoing them all gives it
  // back as it was.
  void checkWholeHistories() {
    std::set<DrawScene*> pages;
    for (const auto& [key, set] : dm().sceneSets())
      for (DrawScene* page : set->pages()) pages.insert(page);
    for (DrawScene* page : pages) {
      QUndoStack* stack = page->undoStack();
      const QImage before = render(page);
      const int steps = stack->index();
      for (int i = 0; i < steps; ++i) page->undo();
      if (stack->count() < DrawScene::kUndoLimit) {
        QImage empty(before.size(), QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        EXPECT_TRUE(render(page) == empty) << "ink left on a page with every step undone";
        EXPECT_TRUE(page->inkItems().isEmpty());
      }
      for (int i = 0; i < steps; ++i) page->redo();
      EXPECT_TRUE(render(page) == before) << "a page with every step undone and redone";
    }
  }

  FakeEngine fake_;
  tbtest::RecordingRoot root_;
  std::map<std::string, DrawSceneSet*> fixed_;  // the window map as it starts
};

}  // namespace

TEST_F(OverlaySession, EveryStepLeavesThePageSetsWhole) {
  const char* fixedSeed = std::getenv("SESSION_SEED");
  const unsigned seed =
      fixedSeed ? static_cast<unsigned>(std::strtoul(fixedSeed, nullptr, 10)) : std::random_device{}();
  std::cout << "session seed " << seed << " (SESSION_SEED=" << seed << " runs it again)" << std::endl;
  std::mt19937 rng(seed);
  const auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  const Front fronts[] = {
      {"桌面", "desktop"},
      {"lesson.pptx", "PP12FrameClass"},             // shares the presentation editor's set
      {"网络画板", "Qt5QWindowIcon"},                // shares the netpad's set
      {"SolvantaVexa-课本聚焦", "Qt5QWindowIcon"},   // shares the focus tool's set
      {"SolvantaVexa-拍照讲解", "Qt5QWindowIcon"},   // cleared with the platform
      {"image-1", "Viewer"},
      {"image-2", "Viewer"},
      {"notes", "Unwatched"},                        // no set: the view shows "OTHER"
  };
  const char* const imageWords[] = {"image-1", "image-2", "wps-normal", "desktop", "OTHER",
                                    "SpotlightWnd", "网络画板", "SolvantaVexa-拍照讲解"};
  const char* const clearWords[] = {"platform", "ppt", "netpad", "focus", "desktop", ""};
  const char* const pageKeys[] = {"", "desktop", "wps-normal", "image-1"};
  const char* const modes[] = {"pen", "pen", "pen", "eraser", "select"};

  std::set<std::string> images;  // image windows named since the platform's last clear
  bool down = false;
  QPointF at;
  enum Move { Mode, Press, Drag, Release, FrontWindow, ImageWord, ClearWord, ClearAll, PageWord, Next, Previous,
              Undo, Redo, kMoves };
  const int weights[kMoves] = {3, 10, 24, 8, 5, 3, 2, 1, 3, 2, 2, 4, 3};
  std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));

  for (int n = 0; n < kSteps; ++n) {
    const int move = pick(rng);
    SCOPED_TRACE("session seed " + std::to_string(seed) + ", step " + std::to_string(n) + ", move " +
                 std::to_string(move));
    switch (move) {
      case Mode: dm().setDrawModeByName(modes[uni(0, 4)]); break;
      case Press:
        if (down) break;
        at = QPointF(uni(20, 780), uni(20, 580));
        dm().onMouseInput({1, at});
        down = true;
        break;
      case Drag:
        if (!down) break;
        for (int i = uni(1, 4); i > 0; --i) {
          at = QPointF(qBound(5.0, at.x() + uni(-40, 40), 795.0), qBound(5.0, at.y() + uni(-40, 40), 595.0));
          dm().onMouseInput({5, at});
        }
        break;
      case Release:
        if (!down) break;
        dm().onMouseInput({3, at});
        down = false;
        break;
      case FrontWindow: {
        const Front& f = fronts[uni(0, 7)];
        dm().onCtrlWndChanged(f.title, f.className);
        break;
      }
      case ImageWord: {
        const std::string title = imageWords[uni(0, 7)];
        auto* event = new BaseEvent(ADD_IMAGE_WINDOW);
        event->setValue(QString::fromStdString(title));
        QCoreApplication::postEvent(&WndController::instance(), event);
        QCoreApplication::sendPostedEvents(&WndController::instance());
        if (!fixed_.count(title)) images.insert(title);
        break;
      }
      case ClearWord: {
        const std::string word = clearWords[uni(0, 5)];
        auto* event = new BaseEvent(CLEAR_SCREEN);
        event->setValue(QString::fromStdString(word));
        event->setValue2(false);
        QCoreApplication::postEvent(&dm(), event);
        QCoreApplication::sendPostedEvents(&dm());
        if (word == "platform") images.clear();
        break;
      }
      case ClearAll: dm().clear("", true); break;
      case PageWord: dm().gotoPage(uni(1, 3), pageKeys[uni(0, 3)]); break;
      case Next: dm().nextPage(); break;
      case Previous: dm().prevPage(); break;
      case Undo: dm().undo(); break;
      case Redo: dm().redo(); break;
      default: break;
    }
    check(images, down);
    if (HasFatalFailure()) break;
    if (!down || uni(0, 2) == 0) checkUndoRedo();
    if (HasFailure()) break;
  }
  if (down) dm().onMouseInput({3, at});
  check(images, false);
  if (!HasFailure()) checkWholeHistories();
}
