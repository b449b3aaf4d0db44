// spotlight as a process under a real broker, on a private X desktop (Xvfb
// 1920x1080, openbox): a raw peer plays the toolbar, the voting-device service and
// the e-book viewer. Shows come from the bus; the pictures land where the messages
// say; every way out leaves the toolbar cleared and shown.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "platform/paths.h"
#include "apps/spotlight/tests/drag_seen.h"
#include "platform/x11/tests/child_window.h"
#include "proto/kbusMsg.pb.h"
#include "testsupport/broker_fixture.h"
#include "testsupport/busy_load.h"
#include "testsupport/child_process.h"
#include "testsupport/hand_encoded.h"
#include "testsupport/hostile_shapes.h"
#include "testsupport/screen_probe.h"
#include "testsupport/x_session.h"
#include "testsupport/xtest_input.h"
#include "testsupport/suite_layout.h"
#include "testsupport/sanitizer_build.h"

namespace kbusd_test {
namespace {

namespace fs = std::filesystem;

struct Word {
  std::string topic, type, data;
};

class SpotlightBusProcess : public BrokerTest {
 protected:
  void SetUp() override {
    BrokerTest::SetUp();
    ASSERT_TRUE(session.start()) << session.error();
    input = std::make_unique<testsupport::XTestInput>();
    ASSERT_TRUE(input->ok());
    shots = testsupport::outputDir() + "/bus-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(shots);
    fs::create_directories(shots);
    bin = fs::path(home.path()) / "suite/classbar/bin";
    fs::create_directories(bin / "config");
    const fs::path layout = fs::path(SPOTLIGHT_PATH).parent_path();
    testsupport::copyProgram(SPOTLIGHT_PATH, bin.string());
    fs::copy(layout / "skin", bin / "skin", fs::copy_options::recursive);
    fs::copy(layout.parent_path().parent_path() / "package.json", bin.parent_path().parent_path() / "package.json");
    std::ofstream(bin / "config/config2.xml") << clientConfigXml("spotlight");
    ASSERT_TRUE(peerLogin(peer, port(), "toolbar"));
    for (const char* topic : {"spotlight-bussiness0", "eboard-bussiness0", "kernelservice-bussiness0",
                              "shared-bussiness-0"})
      ASSERT_TRUE(peerSubscribe(peer, "toolbar", topic));
  }
  void TearDown() override {
    spotlight.kill();
    BrokerTest::TearDown();
  }

  // Starts the program (with `args`, by default none) with a teacher logged in, kept
  // by the broker.
  void start(const std::vector<std::string>& args = {}) {
    ASSERT_TRUE(peerSubscribe(peer, "toolbar", "spotlight-bussiness-persistent", true));
    ASSERT_TRUE(peer.publish("spotlight-bussiness-persistent",
                             testsupport::businessBody("toolbar", R"({"order":"setLoginState","isLogin":1})")));
    // The program subscribes once connected; a word on its topic that reaches the
    // broker before the subscription is never delivered. The client logs the
    // broker's answer, which comes after the subscription is in place (in the log an
    // earlier start of the test wrote to, after what that one wrote).
    const std::string busLog = (bin / "log/spotlight.log").string();
    const size_t logged = testsupport::readFile(busLog).size();
    ASSERT_TRUE(spotlight.start((bin / "spotlight").string(), args, shots + "/spotlight.out", bin.string()));
    ASSERT_TRUE(testsupport::waitUntil([&] {
      return testsupport::readFile(busLog).find("订阅主题'spotlight-bussiness0'成功", logged) != std::string::npos;
    })) << spotlight.output() << testsupport::readFile(busLog);
  }
  // The toolbar's show order, then the window on the screen.
  void show(int isEbook = 0) {
    const std::string order = "{\"order\":\"showSpotlightWnd\",\"isEbook\":" + std::to_string(isEbook) + "}";
    ASSERT_TRUE(peer.publish("spotlight-bussiness0", testsupport::businessBody("toolbar", order)));
    ASSERT_TRUE(testsupport::waitUntil([] { return focusWindow().id != 0; }, 8000)) << spotlight.output();
  }
  static testsupport::ScreenWindow focusWindow() {
    return testsupport::frontWindow(
        [](const testsupport::ScreenWindow& w) { return w.className == "SpotlightWnd" && w.viewable; });
  }
  // Draws a rectangle; its sides and the bar's place as the program logged them.
  void drawRect(int l, int t, int r, int b) {
    const size_t before = spotlight.output().size();
    spotlight_test::dragSeen(*input, [&] { return spotlight_test::motionsSince(spotlight, before); }, l, t, r, b);
    static const std::string rectAt = "ExitEasilyDrag()---m_MidUI-visible=true, m_focusRect: ";
    static const std::string barAt = "pos：";
    std::string out;
    size_t at = std::string::npos;
    ASSERT_TRUE(testsupport::waitUntil([&] {
      out = spotlight.output().substr(before);
      at = out.find(rectAt);
      return at != std::string::npos;
    }, 3000)) << spotlight.output();
    ASSERT_EQ(std::sscanf(out.c_str() + at + rectAt.size(), "l=%d, t=%d, r=%d, b=%d", &rect.l, &rect.t, &rect.r,
                          &rect.b), 4);
    for (size_t p = out.find(barAt); p != std::string::npos; p = out.find(barAt, p + 1))
      std::sscanf(out.c_str() + p + barAt.size(), "x=%d, y=%d", &barX, &barY);
  }
  // The bar's buttons from the left: light, zoom, insert, save (56 pixels each).
  void clickBarButton(int index) { input->click(barX + 56 * index + 28, barY + 30); }

  // Reads what the peer gets until `want` matches one; everything read is kept.
  bool waitWord(const std::function<bool(const Word&)>& want, Word* found = nullptr, int ms = 5000) {
    for (const Word& w : words)
      if (want(w)) {
        if (found) *found = w;
        return true;
      }
    KBUS::kbus_requestMsg frame;
    while (peer.readFrameOfType(frame, 100, "", ms)) {
      KBUS::BusinessMsg msg;
      if (!msg.ParseFromString(frame.getMsgBody())) continue;
      words.push_back({frame.getTopic(), msg.type(), msg.data()});
      if (want(words.back())) {
        if (found) *found = words.back();
        return true;
      }
    }
    return false;
  }
  bool got(const std::string& topic, const std::string& type, const std::string& data) {
    return waitWord([&](const Word& w) { return w.topic == topic && w.type == type && w.data == data; });
  }
  // Index of the first word with this data, -1 when none came.
  int indexOf(const std::string& data) {
    for (size_t i = 0; i < words.size(); ++i)
      if (words[i].data == data) return static_cast<int>(i);
    return -1;
  }
  void expectToolbarLeftClearedAndShown() {
    EXPECT_TRUE(got("spotlight-bussiness0", "toolbar", R"({"directives":"clearScreen","arg":{"from":"focus"}})"));
    EXPECT_TRUE(got("spotlight-bussiness0", "toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":1}})"));
    EXPECT_TRUE(got("kernelservice-bussiness0", "datacollect",
                    R"({"type":"trigger","eventid":"00000035","moduleid":"00000004","ext":"","oid":""})"));
  }

  testsupport::XSession session;
  std::unique_ptr<testsupport::XTestInput> input;  // on the session's display
  std::string shots;
  fs::path bin;
  RawClient peer;
  testsupport::ChildProcess spotlight;
  std::vector<Word> words;
  struct {
    int l = 0, t = 0, r = 0, b = 0;
  } rect;
  int barX = 0, barY = 0;
};

const std::string kShowToolbar = R"({"directives":"setToolbarVisible","arg":{"visible":1}})";
const std::string kSelect = R"({"directives":"switchTools","arg":{"tool":"select"}})";

TEST_F(SpotlightBusProcess, InsertHandsThePictureToTheBoardThenASaveEndsTheProgram) {
  start();
  show();
  drawRect(400, 300, 900, 600);
  testsupport::grabScreen().savePpm(shots + "/1-rectangle.ppm");
  clickBarButton(2);  // insert

  Word insert;
  ASSERT_TRUE(waitWord([](const Word& w) { return w.type == "execjs"; }, &insert)) << spotlight.output();
  EXPECT_EQ(insert.topic, "eboard-bussiness0");
  const std::string head =
      "javascript:window.executePdu('', '{\"sortid\":\"insertImgToWB\",\"path\":\"";
  ASSERT_EQ(insert.data.compare(0, head.size(), head), 0) << insert.data;
  const size_t pathEnd = insert.data.find('"', head.size());
  ASSERT_NE(pathEnd, std::string::npos);
  const std::string path = insert.data.substr(head.size(), pathEnd - head.size());
  int left = -1, top = -1, width = -1, height = -1, tail = 0;
  ASSERT_EQ(std::sscanf(insert.data.c_str() + pathEnd, "\",\"left\":%d,\"top\":%d,\"width\":%d,\"height\":%d}', false)%n",
                        &left, &top, &width, &height, &tail), 4) << insert.data;
  EXPECT_EQ(pathEnd + tail, insert.data.size()) << insert.data;
  const int w = rect.r - rect.l, h = rect.b - rect.t;
  EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(w, h)) << path;
  EXPECT_EQ(path.rfind(bin.string() + "//cache//focus_cut_", 0), 0u) << path;
  EXPECT_EQ(left, 960 - w / 2);
  EXPECT_EQ(top, 540 - h / 2);
  EXPECT_EQ(width, w);
  EXPECT_EQ(height, h);
  ASSERT_TRUE(got("spotlight-bussiness0", "toolbar", kSelect));
  ASSERT_TRUE(got("kernelservice-bussiness0", "datacollect",
                  R"({"type":"trigger","eventid":"00000031","moduleid":"00000004","ext":"","oid":""})"));
  const int usage = indexOf(R"({"type":"trigger","eventid":"00000031","moduleid":"00000004","ext":"","oid":""})");
  const int shown = indexOf(kShowToolbar);
  EXPECT_LT(usage, indexOf(insert.data));
  EXPECT_LT(indexOf(insert.data), shown);
  EXPECT_LT(shown, indexOf(kSelect));
  EXPECT_TRUE(testsupport::waitUntil([] { return focusWindow().id == 0; }, 3000));
  EXPECT_TRUE(spotlight.running());

  // A second show: a fresh capture, a rectangle, then the save.
  show();
  drawRect(300, 200, 700, 500);
  char today[8];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%m%d", std::localtime(&now));
  clickBarButton(3);  // save
  const auto saveClicked = std::chrono::steady_clock::now();
  const fs::path saved = fs::path(platform::desktop_dir()) / (std::string("截图") + today + "01.jpg");
  ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(saved); }, 3000)) << spotlight.output();
  EXPECT_EQ(QImage(QString::fromStdString(saved.string())).size(),
            QSize(rect.r - rect.l, rect.b - rect.t));
  ASSERT_TRUE(testsupport::waitUntil([] {
    for (const auto& w : testsupport::screenWindows())
      if (w.className == "CToast" && w.viewable) return true;
    return false;
  }, 2000));
  testsupport::grabScreen().savePpm(shots + "/2-saved-toast.ppm");
  // The program ends 3 s after the click, not at once (counted from the click: the
  // waits above take their time on a loaded machine).
  EXPECT_EQ(spotlight.waitExit(8000), 0) << spotlight.output();
  EXPECT_GE(std::chrono::steady_clock::now() - saveClicked, std::chrono::milliseconds(2500));
  expectToolbarLeftClearedAndShown();
  EXPECT_TRUE(got("kernelservice-bussiness0", "datacollect",
                  R"({"type":"trigger","eventid":"00000034","moduleid":"00000004","ext":"","oid":""})"));
}

// The toolbar's show orders on a busy machine (eight busy processes at the lowest
// priority), with a focused full-screen window of another program (the whiteboard) and
// a full-screen layer a third program keeps on top (the toolbar's drawing window): each
// order puts the focus window on top at the screen's centre within 1 s, where a click
// reaches it.
TEST_F(SpotlightBusProcess, EachShowOrderPutsTheWindowOnTopAtTheCentreOnABusyMachine) {
  x11test::ChildWindow board, layer;
  ASSERT_NE(board.start("FullClass", "board", "fullscreen"), 0u);
  ASSERT_NE(layer.start("LayerClass", "layer", "kept-layer"), 0u);
  testsupport::BusyLoad busy(8);
  start();
  show();  // the program's first show, not timed
  // Each show settles (its shade faded in over the white windows) before the next order.
  const auto settled = [] {
    return testsupport::waitUntil([] { return testsupport::grabScreen({40, 40, 20, 20}).near(50, 50, 0x373737, 6); },
                                  5000);
  };
  ASSERT_TRUE(settled());
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(peer.publish("spotlight-bussiness0", testsupport::businessBody("toolbar", R"({"order":"hideSpotlightWnd"})")));
    ASSERT_TRUE(testsupport::waitUntil([] { return focusWindow().id == 0; }, 5000)) << "round " << round;
    const auto ordered = std::chrono::steady_clock::now();
    ASSERT_TRUE(peer.publish("spotlight-bussiness0",
                             testsupport::businessBody("toolbar", R"({"order":"showSpotlightWnd","isEbook":1})")));
    long ms = -1;
    testsupport::waitUntil([&] {
      if (testsupport::windowAt(960, 540).className != "SpotlightWnd") return false;
      ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - ordered).count());
      return true;
    }, 3000 * testsupport::kSanitizerSlowdown);
    EXPECT_GE(ms, 0) << "round " << round << ": a click at the centre reaches "
                     << testsupport::windowAt(960, 540).title;
    EXPECT_LE(ms, 1000 * testsupport::kSanitizerSlowdown) << "round " << round;
    EXPECT_EQ(testsupport::topWindowAt(960, 540).className, "SpotlightWnd") << "round " << round;
    std::printf("round %d: on top at the centre after %ld ms\n", round, ms);
    ASSERT_TRUE(settled()) << "round " << round;
  }
}

TEST_F(SpotlightBusProcess, TheSharingEntranceShowsItsButtonAndTheViewersExitEndsTheProgram) {
  start();
  ASSERT_TRUE(peer.publish("spotlight-bussiness0",
                           testsupport::businessBody("pollbox", R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":["sharePic"]}})")));
  show();
  ASSERT_TRUE(testsupport::waitUntil([&] {
    return spotlight.output().find("m_FloatUI---w=404") != std::string::npos;
  }, 3000)) << spotlight.output();
  drawRect(400, 300, 900, 600);
  // After save comes the share button (62 pixels, its disabled look: no class yet),
  // then the exit button; the bar is 404 wide.
  const testsupport::ScreenRect share{barX + 4 * 56, barY + 12, 62, 48};
  const testsupport::ScreenRect back{barX + 4 * 56 + 62, barY + 12, 56, 48};
  testsupport::ScreenImage shot;
  EXPECT_TRUE(testsupport::waitUntil([&] {
    shot = testsupport::grabScreen();
    return shot.near(barX + 400, barY + 30, 0xFFFFFF, 8) && shot.count(0x737A87, back, 10) > 5;
  }, 3000));
  shot.savePpm(shots + "/1-share-button.ppm");
  EXPECT_GT(shot.count(0xCCCCCC, share, 12), 5);  // "分享" in the disabled colour
  EXPECT_EQ(shot.count(0x737A87, share, 10), 0);

  ASSERT_TRUE(peer.publish("spotlight-bussiness0", testsupport::businessBody("ebook", R"({"directives":"FocusExit"})")));
  EXPECT_EQ(spotlight.waitExit(5000), 0) << spotlight.output();
  expectToolbarLeftClearedAndShown();
}

// At the first use a guide plays over the picture, its frames cut from one large
// sheet that takes a second and more to read on a slow machine. The viewer's exit
// hides the focus window at once all the same, and the program ends: with the guide
// shown, and while the sheet is still being read (here a sheet that never comes, a
// pipe nobody writes to). The teacher waits for neither, and a tap on the toolbar
// right after starts a focus tool anew.
TEST_F(SpotlightBusProcess, TheViewersExitEndsTheFirstUseAtOnceWhateverTheGuidesSheetDoes) {
  const fs::path sheet = bin / "skin/focus/guide.png";
  for (const bool sheetComes : {true, false}) {
    const std::string what = sheetComes ? "with the guide shown" : "while the guide's sheet is read";
    int pipe = -1;
    if (!sheetComes) {
      fs::remove(sheet);
      ASSERT_EQ(::mkfifo(sheet.c_str(), 0600), 0);
      pipe = ::open(sheet.c_str(), O_RDWR | O_CLOEXEC);  // a writer that never writes
      ASSERT_GE(pipe, 0);
    }
    start({"--firstUse=1"});
    show();
    // Painted: its red exit button in the lower left corner.
    const testsupport::ScreenRect exitButton{0, 1000, 40, 80};
    ASSERT_TRUE(testsupport::waitUntil([&] {
      return testsupport::grabScreen(exitButton).count(0xE5484D, exitButton, 16) > 500;
    }, 10000)) << what << ": no exit button";
    if (sheetComes) {
      // Every frame of the guide (720 x 540 at the screen's centre) has its white
      // caption near its lower edge.
      const testsupport::ScreenRect caption{600 + 230, 270 + 440, 260, 45};
      ASSERT_TRUE(testsupport::waitUntil([&] {
        return testsupport::grabScreen(caption).count(0xFFFFFF, caption, 40) > 500;
      }, 30000)) << "no guide";
    }
    const auto said = std::chrono::steady_clock::now();
    const auto msSinceSaid = [&] {
      return static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - said).count());
    };
    ASSERT_TRUE(peer.publish("spotlight-bussiness0", testsupport::businessBody("ebook", R"({"directives":"FocusExit"})")));
    const bool gone = testsupport::waitUntil([] { return focusWindow().id == 0; }, 2000 * testsupport::kSanitizerSlowdown);
    const long goneMs = msSinceSaid();
    const int status = spotlight.waitExit(2000 * testsupport::kSanitizerSlowdown);
    const long endedMs = msSinceSaid();
    if (pipe >= 0) ::close(pipe);
    std::printf("%s: the focus window went %ld ms and the program ended %ld ms after the viewer's exit\n",
                what.c_str(), goneMs, endedMs);
    ASSERT_TRUE(gone) << what << ": the focus window stays";
    EXPECT_LE(goneMs, 500 * testsupport::kSanitizerSlowdown) << what;
    EXPECT_EQ(status, 0) << what << ": the program did not end\n" << spotlight.output();
  }
}

}  // namespace
}  // namespace kbusd_test
