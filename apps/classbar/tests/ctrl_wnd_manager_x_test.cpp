// The watcher's walk over a real X desktop without a window manager: the root's
// children, topmost first, found by their class names and titles.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/wnd/ctrl_wnd_manager.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/x11/tests/child_window.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/x_session.h"

namespace {

class Receiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != eventType(CTRL_WND_CHANGED)) return QObject::event(e);
    ids.push_back(static_cast<CtrlWndChangedEvent*>(e)->id);
    return true;
  }
  std::vector<int> ids;
};

TEST(WatcherOnX11, WalkWithoutAWindowManager) {
  testsupport::XSession session;
  testsupport::XSessionOptions options;
  options.windowManager = false;
  ASSERT_TRUE(session.start(options)) << session.error();
  static int argc = 1;
  static char name[] = "classbar_watcher_xtest";
  static char* argv[] = {name, nullptr};
  platform::make_dpi_aware();
  QCoreApplication app(argc, argv);
  Receiver receiver;
  auto desktop = platform::make_x11_desktop_windows();
  ASSERT_TRUE(desktop);
  CtrlWndManager watcher(std::move(desktop), &receiver);
  watcher.buildWatchSet();

  x11test::ChildWindow board, other, show;
  ASSERT_NE(board.start("FolioBoard", "SolvantaVexa-白板"), 0u);
  ASSERT_NE(other.start("Navigator", "web"), 0u);  // above it, not watched
  auto idsAfterPass = [&] {
    watcher.runPass(false);
    QCoreApplication::sendPostedEvents(&receiver);
    return receiver.ids;
  };
  EXPECT_TRUE(x11test::waitFor([&] { return idsAfterPass() == std::vector<int>{0}; }));
  ASSERT_NE(show.start("screenClass", "slides"), 0u);
  EXPECT_TRUE(x11test::waitFor([&] { return idsAfterPass() == std::vector<int>{0, 2}; }));
  show.stop();
  EXPECT_TRUE(x11test::waitFor([&] { return idsAfterPass() == std::vector<int>{0, 2, 0}; }));
}

}  // namespace
