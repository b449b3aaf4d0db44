// The classroom suite end to end: the broker, the home application's stand-in, the
// toolbar and the whiteboard run from the installed layout (copied into a private
// home) on a 1920x1080 X desktop with a window manager and a compositor, as a
// teacher's session does: log in, the board in front, a pen stroke, the user
// leaves, and a start after everything was killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/broker_process.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/child_process.h"
#include "testsupport/screen_probe.h"
#include "testsupport/x_session.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BusObserver;
using testsupport::ChildProcess;
using testsupport::waitUntil;

const char kBoardTitle[] = "SolvantaVexa-白板";
const char kShared[] = "shared-bussiness-0";

// Copies the layout's programs and configuration; earlier runs' logs and dumps stay out.
void copyLayout(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      if (name != "log" && name != "logs") copyLayout(entry.path(), to / name);
    } else if (entry.path().extension() != ".dmp" && entry.path().extension() != ".log") {
      std::error_code ec;
      fs::create_hard_link(entry.path(), to / name, ec);
      if (ec) fs::copy_file(entry.path(), to / name, fs::copy_options::overwrite_existing);
    }
  }
}

std::vector<std::string> filesNamed(const fs::path& root, const std::string& extension) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->path().extension() == extension) found.push_back(it->path().string());
  return found;
}

std::vector<std::string> sockets(const fs::path& root) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->symlink_status(ec).type() == fs::file_type::socket) found.push_back(it->path().string());
  return found;
}

// The suite's processes in a private home; output, screenshots and the bus record go
// to the test's output folder, which stays when the test fails.
class Classroom {
 public:
  explicit Classroom(const std::string& out) : out_(out) {
    suite_ = home_.path() + "/suite";
    copyLayout(SUITE_LAYOUT_DIR, suite_);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  const std::string& home() const { return home_.path(); }
  const std::string& suite() const { return suite_; }
  std::string boardConfig() const { return suite_ + "/folioboard/bin/config/folio_config.xml"; }

  // The broker, the observer and the stand-in: the bus a session needs first.
  ::testing::AssertionResult startBus(int round) {
    const std::string ini = home_.path() + "/config/folio/vzt.ini";
    fs::remove(ini);
    if (!kbusd.start(suite_ + "/kbusd/kbusd", {}, log("kbusd", round)))
      return ::testing::AssertionFailure() << "kbusd did not start";
    if (!waitUntil([&] { return fs::exists(ini); }))
      return ::testing::AssertionFailure() << "kbusd published no port";
    observer = std::make_unique<BusObserver>(KBUS_CLI_PATH, boardConfig(), "kbus", "kbus@folio",
                                             "observer" + std::to_string(round),
                                             std::vector<std::string>{kShared, "toolbar-state-persistent",
                                                                      "kernelservice-bussiness0"},
                                             log("bus-record", round));
    if (!observer->ready()) return ::testing::AssertionFailure() << "the observer did not subscribe";
    if (!standin.start(HOME_STANDIN_PATH, {"--config", boardConfig()}, log("home-standin", round)) ||
        !waitUntil([&] { return standin.output().find("logged in") != std::string::npos; }))
      return ::testing::AssertionFailure() << "the home stand-in did not log in:\n" << standin.output();
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult startApps(int round) {
    if (!classbar.start(suite_ + "/classbar/bin/classbar", {}, log("classbar", round), home_.path()))
      return ::testing::AssertionFailure() << "classbar did not start";
    if (!board.start(suite_ + "/folioboard/bin/folioboard", {}, log("folioboard", round), home_.path()))
      return ::testing::AssertionFailure() << "folioboard did not start";
    return ::testing::AssertionSuccess();
  }
  std::string log(const std::string& name, int round) const {
    return out_ + "/" + name + "-" + std::to_string(round) + ".log";
  }

  testsupport::ChildProcess kbusd, standin, classbar, board;
  std::unique_ptr<BusObserver> observer;

 private:
  kbusd_test::TempHome home_;
  std::string out_;
  std::string suite_;
};

class SuiteEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    out = std::string(E2E_OUTPUT_DIR) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(out);
    fs::create_directories(out);
    std::cout << "output folder: " << out << std::endl;
    testsupport::XSessionOptions options;
    options.compositor = true;
    ASSERT_TRUE(x.start(options)) << x.error();
    desktop = platform::make_x11_desktop_windows();
    ASSERT_TRUE(desktop);
  }

  platform::WindowId shownBoard() {
    for (const auto& w : desktop->topLevelWindows())
      if (w.title == kBoardTitle && w.visible) return w.id;
    return 0;
  }
  std::string describeActive() {
    const platform::WindowId active = desktop->activeWindow();
    for (const auto& w : desktop->topLevelWindows())
      if (w.id == active) return w.className + " \"" + w.title + "\"";
    return "window " + std::to_string(active);
  }
  void screenshot(const std::string& name) { testsupport::grabScreen().savePpm(out + "/" + name + ".ppm"); }

  // Both programs asked the stand-in for the user and the answer went out (that the
  // board took it shows in its stroke reports, which carry the user's id).
  void expectLoggedIn(Classroom& room) {
    EXPECT_TRUE(waitUntil([&] {
      const std::string said = room.standin.output();
      return said.find("user asked by Toolbar") != std::string::npos &&
             said.find("user asked by folioboard") != std::string::npos &&
             said.find("class asked by Toolbar") != std::string::npos;
    })) << room.standin.output();
    EXPECT_TRUE(room.observer->waitFor({kShared, "homeResponseUserInfo", "\"uid\":\"10001\""}));
  }

  std::string out;
  testsupport::XSession x;
  std::unique_ptr<platform::DesktopWindows> desktop;
};

TEST_F(SuiteEndToEnd, ASessionFromStartToEndAndAStartAfterAKill) {
  Classroom room(out);
  ASSERT_TRUE(room.startBus(1));
  ASSERT_TRUE(room.startApps(1));

  // Start: logged in, the board covers the screen and is active, the toolbar saw it.
  expectLoggedIn(room);
  ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << "no board window";
  EXPECT_TRUE(waitUntil([&] { return desktop->activeWindow() == shownBoard(); }))
      << "the board is not active: " << describeActive();
  const testsupport::ScreenRect rect = testsupport::windowRect(shownBoard());
  EXPECT_EQ(rect.x, 0);
  EXPECT_EQ(rect.y, 0);
  EXPECT_EQ(rect.width, 1920);
  EXPECT_EQ(rect.height, 1080);
  EXPECT_TRUE(room.observer->waitFor({kShared, "{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"0\"}}"}));
  EXPECT_TRUE(room.observer->waitFor({kShared, "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"0\"}}"}));
  screenshot("01-started");

  // Pen: a blue pen said on the toolbar's state topic, then a drag of many motion
  // steps. The toolbar says its own pen when the board comes to the front, so the
  // word is said again until a stroke reports the blue pen.
  const std::string pen =
      "{\"directives\":\"pen\",\"arg\":{\t\t\"pen\":{\"type\":0,\"thicknessIndex\":3,\"thickness\":8.000000,"
      "\"color\":255,\"colorWeb\":\"#0000ff\"},\t\t\"eraser\":{\"width\":80,\"height\":105,\"index\":0}}}";
  auto strokeReports = [&] {
    std::vector<std::string> reports;
    for (const auto& line : room.observer->lines())
      if (line.find("\"eventid\":\"00000002\"") != std::string::npos) reports.push_back(line);
    return reports;
  };
  using testsupport::runTool;
  int y = 0;
  bool bluePen = false;
  for (int attempt = 0; attempt < 5 && !bluePen; ++attempt) {
    ASSERT_EQ(runTool(KBUS_CLI_PATH, {"--config", room.boardConfig(), "--addr", "127.0.0.1", "--port", "0", "--user",
                                      "kbus", "--password", "kbus@folio", "--id", "teacher", "publish",
                                      "toolbar-state-persistent", "toolbar", pen, "--persistent"}),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    y = 300 + 100 * attempt;
    const size_t before = strokeReports().size();
    ASSERT_EQ(runTool("xdotool", {"mousemove", "400", std::to_string(y), "mousedown", "1"}), 0);
    for (int px = 420; px <= 1000; px += 20) ASSERT_EQ(runTool("xdotool", {"mousemove", std::to_string(px), std::to_string(y)}), 0);
    ASSERT_EQ(runTool("xdotool", {"mouseup", "1"}), 0);
    ASSERT_TRUE(waitUntil([&] { return strokeReports().size() > before; })) << "no stroke reported";
    bluePen = strokeReports().back().find("\"color\":\"#0000ff\"") != std::string::npos;
  }
  ASSERT_TRUE(bluePen) << "the board never took the blue pen";
  EXPECT_NE(strokeReports().back().find("\"moduleid\":\"0000001C\""), std::string::npos) << strokeReports().back();
  EXPECT_NE(strokeReports().back().find("\"oid\":\"10001\""), std::string::npos)
      << "the stroke is not the logged-in user's: " << strokeReports().back();
  testsupport::ScreenImage screen;
  int blue = 0, checked = 0;
  EXPECT_TRUE(waitUntil([&] {
    screen = testsupport::grabScreen();
    blue = 0;
    checked = 0;
    for (int px = 450; px <= 950; px += 25, ++checked) blue += screen.near(px, y, 0x0000ff);
    return blue == checked;
  })) << blue << " of " << checked << " points along the stroke are blue";
  const std::uint32_t boardColour = screen.at(700, y + 60);
  EXPECT_FALSE(screen.near(700, y + 60, 0x0000ff)) << "ink beside the stroke";
  EXPECT_EQ(screen.at(700, y - 60), boardColour) << "the board colour differs around the stroke";
  screen.savePpm(out + "/02-stroke.ppm");

  // End: the user leaves through the home application, the rest on SIGTERM.
  ASSERT_TRUE(room.standin.signal(SIGUSR1));
  EXPECT_EQ(room.board.waitExit(5000), 0) << "folioboard did not end with 0 on homeUserExitSuccess";
  for (ChildProcess* p : {&room.classbar, &room.standin, &room.kbusd}) {
    ASSERT_TRUE(p->signal(SIGTERM));
    EXPECT_EQ(p->waitExit(5000), 0) << p->outFile();
  }
  EXPECT_EQ(filesNamed(room.home(), ".dmp"), std::vector<std::string>{});
  // Every named lock can be taken at once, and no local socket is left behind.
  for (const auto& lock : filesNamed(room.home() + "/runtime", ".lock")) {
    const int fd = ::open(lock.c_str(), O_RDWR);
    EXPECT_TRUE(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) << lock << " is still held";
    if (fd >= 0) ::close(fd);
  }
  EXPECT_EQ(sockets(room.home()), std::vector<std::string>{});

  // Killed mid-session, the suite comes up again.
  ASSERT_TRUE(room.startBus(2));
  ASSERT_TRUE(room.startApps(2));
  ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << "no board window";
  expectLoggedIn(room);
  for (ChildProcess* p : {&room.board, &room.classbar, &room.standin, &room.kbusd}) p->kill();
  room.observer->process().kill();
  ASSERT_TRUE(waitUntil([&] { return shownBoard() == 0; }));
  ASSERT_TRUE(room.startBus(3));
  ASSERT_TRUE(room.startApps(3));
  ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << "no board window after the kill";
  expectLoggedIn(room);
  EXPECT_TRUE(room.observer->waitFor({kShared, "{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"0\"}}"}));
  screenshot("03-restarted");
  ASSERT_TRUE(room.standin.signal(SIGUSR1));
  EXPECT_EQ(room.board.waitExit(5000), 0);
  for (ChildProcess* p : {&room.classbar, &room.standin, &room.kbusd}) {
    ASSERT_TRUE(p->signal(SIGTERM));
    EXPECT_EQ(p->waitExit(5000), 0) << p->outFile();
  }
  if (!HasFailure()) fs::remove_all(out);
}

}  // namespace
