// The toolbar on a real X desktop (Xvfb with openbox) under a real broker: the
// window in front reaches the boards, the slide-show buttons follow the slide show,
// and Super+D switches to the desktop.
#include <gtest/gtest.h>

#include <QDir>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>

#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "testsupport/broker_fixture.h"
#include "testsupport/hand_encoded.h"
#include "platform/process/process.h"
#include "platform/x11/tests/child_window.h"
#include "platform/x11/window_ops.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/window_churn.h"
#include "testsupport/window_search.h"
#include "testsupport/x_session.h"
#include "testsupport/suite_layout.h"

namespace kbusd_test {
namespace {

// How long one step may take to reach the bus. The first board view costs the toolbar
// one to two seconds on a loaded two-core machine (later steps a few hundred
// milliseconds), so the budget is well above that.
constexpr int kStepMs = 5000;

class ToolbarOnDesktopTest : public BrokerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.start()) << session.error();
    // Windows come and go on the desktop all the while (as a toolkit's do while it
    // starts), some ten thousand a second: a search that reads a window gone by then
    // fails at once; the test finds the toolbar's all the same.
    churn = std::make_unique<testsupport::WindowChurn>(5);
    BrokerTest::SetUp();
    setenv("QT_QPA_PLATFORM", "xcb", 1);  // the toolbar runs on the test desktop
    folder = home.path() + "/suite/classbar/bin";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/config")));
    testsupport::copyProgram(CLASSBAR_PATH, folder);
    std::ofstream(folder + "/config/config.xml") << clientConfigXml("toolbar");
    ASSERT_TRUE(peerLogin(peer, port(), "peer"));
    ASSERT_TRUE(peerSubscribe(peer, "peer", "shared-bussiness-0"));
    ASSERT_TRUE(peerSubscribe(peer, "peer", "pptbar-bussiness-0"));
    desktop = platform::make_x11_desktop_windows();
    ASSERT_TRUE(desktop);
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int status = 0;
      for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, WNOHANG);
    }
    BrokerTest::TearDown();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  // Waits until frames on `topic` held each of `texts` (in any order); other frames
  // are skipped.
  bool seenAll(const std::string& topic, std::vector<std::string> texts, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    KBUS::kbus_requestMsg frame;
    while (!texts.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      if (!peer.readFrameOfType(frame, 100, topic, static_cast<int>(left))) return false;
      for (auto it = texts.begin(); it != texts.end(); ++it)
        if (frame.getMsgBody().find(*it) != std::string::npos) {
          texts.erase(it);
          break;
        }
    }
    return true;
  }
  bool seen(const std::string& topic, const std::string& text, int ms) {
    return seenAll(topic, {text}, ms);
  }

  // Whether a window of the toolbar's process is shown.
  bool toolbarShown() { return !testsupport::findWindows({pid, "", true}).empty(); }

  bool minimised(std::uint64_t id) {
    for (const auto& w : desktop->topLevelWindows())
      if (w.id == id) return w.minimised;
    return false;
  }

  testsupport::XSession session;
  std::unique_ptr<testsupport::WindowChurn> churn;
  std::string folder;
  RawClient peer;
  int pid = -1;
  std::unique_ptr<platform::DesktopWindows> desktop;
};

TEST_F(ToolbarOnDesktopTest, WindowInFrontSlideShowButtonsAndDesktopKey) {
  platform::LaunchRequest request;
  request.program = folder + "/classbar";
  request.working_dir = home.path();
  pid = platform::spawn_process(request);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(seen("shared-bussiness-0", "homeRequestUserClass", 10000));
  ASSERT_TRUE(x11test::waitFor([&] { return toolbarShown(); }, 10000));

  // The whiteboard comes in front.
  x11test::ChildWindow board, show;
  ASSERT_NE(board.start("FolioBoard", "SolvantaVexa-白板"), 0u);
  platform::bring_window_to_front(board.id());
  EXPECT_TRUE(seenAll("shared-bussiness-0",
                   {"\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"0\"}",
                    "\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"0\"}"},
                   kStepMs));

  // A slide show above it.
  ASSERT_NE(show.start("screenClass", "slides"), 0u);
  EXPECT_TRUE(seen("shared-bussiness-0", "\"arg\":{\"id\":\"2\"}", kStepMs));

  // Once the add-in made its buttons, they follow the slide show.
  ASSERT_TRUE(peer.publish("pptaddin-bussiness-0",
                           MqClientManager::businessMsg(
                               "ppt-addin", "{\"directives\":\"initCtrlWindows\",\"arg\":{\"processid\":\"77\"}}")));
  EXPECT_TRUE(seen("pptbar-bussiness-0", "createWindows", kStepMs));
  platform::bring_window_to_front(board.id());
  EXPECT_TRUE(seen("pptbar-bussiness-0", "hideAllWindows", kStepMs));
  platform::bring_window_to_front(show.id());
  EXPECT_TRUE(seen("pptbar-bussiness-0", "showAllWindows", kStepMs));

  // Super+D: the others' windows go down, the toolbar's stay, the boards hear it once.
  ASSERT_EQ(testsupport::runTool("xdotool", {"key", "super+d"}), 0);
  EXPECT_TRUE(seen("shared-bussiness-0", "GotoDesktop", kStepMs));
  EXPECT_TRUE(x11test::waitFor([&] { return minimised(board.id()) && minimised(show.id()); }));
  EXPECT_TRUE(toolbarShown());
  EXPECT_FALSE(seen("shared-bussiness-0", "GotoDesktop", 500));
}

}  // namespace
}  // namespace kbusd_test
