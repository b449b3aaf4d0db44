// The demo's drawing window on a private X desktop: pencil, pen and brush strokes
// dragged with the mouse, an erase run across them, undo of the run and of the last
// stroke, read back from the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/window_churn.h"
#include "testsupport/window_search.h"
#include "testsupport/x_session.h"

extern char** environ;

namespace {

const std::string kWindow = "d2canvas-demo draw";

// xdotool with these arguments; its exit status, -1 when it did not end in 10 s.
int Xdotool(std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string program = "xdotool";
  argv.push_back(program.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  for (int waited = 0; waited < 10000; waited += 20) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// xdotool: the commands on the demo's window, `window` standing for "%1" in them.
int OnWindow(std::uint64_t window, std::vector<std::string> commands) {
  for (std::string& c : commands)
    if (c == "%1") c = std::to_string(window);
  return Xdotool(commands);
}

// A drag along y = const from x0 to x1 (or along x when vertical), in small steps.
std::vector<std::string> Drag(int x0, int y0, int x1, int y1) {
  std::vector<std::string> c = {"mousemove", "--window", "%1", std::to_string(x0),
                                std::to_string(y0), "mousedown", "1"};
  for (int k = 1; k <= 12; ++k) {
    c.insert(c.end(), {"sleep", "0.02", "mousemove", "--window", "%1",
                       std::to_string(x0 + (x1 - x0) * k / 12),
                       std::to_string(y0 + (y1 - y0) * k / 12 + (k == 12 ? 0 : (k % 2) ? 3 : -3))});
  }
  c.insert(c.end(), {"sleep", "0.02", "mouseup", "1", "sleep", "0.1"});
  return c;
}

std::vector<std::string> Keys(const std::string& keys) {
  std::vector<std::string> c = {"windowactivate", "--sync", "%1"};
  for (char k : keys) c.insert(c.end(), {"key", std::string(1, k), "sleep", "0.1"});
  return c;
}

std::uint32_t Rgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xffffff; }

TEST(D2DemoDrawTest, DrawsErasesAndUndoesWithTheMouse) {
  testsupport::XSession session;
  testsupport::XSessionOptions options;
  options.width = 1024;
  options.height = 768;
  ASSERT_TRUE(session.start(options)) << session.error();
  // Windows come and go on the desktop all the while (as a toolkit's do while it
  // starts), some ten thousand a second: a search that reads a window gone by then
  // fails at once; the test finds the demo's window all the same.
  testsupport::WindowChurn churn(5);

  QTemporaryDir dir;
  const std::string shot = dir.filePath("draw.png").toStdString();
  std::string demo = D2CANVAS_DEMO, flag = "--draw", shotFlag = "--screenshot", shotArg = shot;
  char* argv[] = {demo.data(), flag.data(), shotFlag.data(), shotArg.data(), nullptr};
  setenv("QT_QPA_PLATFORM", "xcb", 1);  // the tests run offscreen; the demo needs the display
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, demo.c_str(), nullptr, nullptr, argv, environ), 0);
  // Ends the demo when a step fails.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{pid};

  // Found through the test's own connection, passing over windows gone meanwhile.
  const std::uint64_t window = testsupport::waitForWindow({0, kWindow, true});
  ASSERT_NE(window, 0u) << "the demo's window did not show";
  ASSERT_EQ(OnWindow(window, Keys("0")), 0);
  ASSERT_EQ(OnWindow(window, Drag(60, 80, 660, 80)), 0);   // pencil
  ASSERT_EQ(OnWindow(window, Keys("1")), 0);
  // The pen's drag while the demo is held up, as on a busy machine: its motions reach
  // it together, and each still makes a point (the pen's width follows the distance
  // between points: motions joined into one would thin the stroke's end).
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  const int pen = OnWindow(window, Drag(60, 180, 660, 180));
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  ASSERT_EQ(pen, 0);
  ASSERT_EQ(OnWindow(window, Keys("2")), 0);
  ASSERT_EQ(OnWindow(window, Drag(60, 290, 660, 290)), 0);  // brush
  ASSERT_EQ(OnWindow(window, Keys("p")), 0);                // draw-1.png
  ASSERT_EQ(OnWindow(window, Keys("e")), 0);
  ASSERT_EQ(OnWindow(window, Drag(360, 20, 360, 390)), 0);  // an erase run across all three
  ASSERT_EQ(OnWindow(window, Keys("p")), 0);                // draw-2.png
  ASSERT_EQ(OnWindow(window, Keys("ru")), 0);               // undo the run, then the brush
  // Save and quit, typed as a person types it: the demo ends at the press, and a
  // release sent to its window would find the window gone.
  ASSERT_EQ(Xdotool({"key", "s"}), 0);

  int status = -1;
  bool ended = false;
  for (int waited = 0; waited < 10000 && !ended; waited += 20) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(ended) << "the demo did not end";
  reaper.pid = -1;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(churn.made(), 0);

  const std::uint32_t bg = 0xfbfbf7, red = 0xc83232, green = 0x208040, blue = 0x2848c0;
  const QImage drawn(dir.filePath("draw.png-1.png"));
  const QImage erased(dir.filePath("draw.png-2.png"));
  const QImage undone(QString::fromStdString(shot));
  if (const char* keep = std::getenv("D2CANVAS_DEMO_SHOTS")) {
    drawn.save(QString(keep) + "/demo-drawn.png");
    erased.save(QString(keep) + "/demo-erased.png");
    undone.save(QString(keep) + "/demo-undone.png");
  }
  ASSERT_FALSE(drawn.isNull() || erased.isNull() || undone.isNull());
  // The drags' end points lie on the strokes (the midpoints between move events wiggle).
  EXPECT_EQ(Rgb(drawn, 360, 80), red);
  EXPECT_EQ(Rgb(drawn, 660, 180), green);
  EXPECT_EQ(Rgb(drawn, 360, 290), blue);
  EXPECT_EQ(Rgb(drawn, 360, 240), bg);
  for (int y : {80, 180, 290}) EXPECT_EQ(Rgb(erased, 360, y), bg) << y;
  EXPECT_EQ(Rgb(erased, 660, 180), green);
  EXPECT_EQ(Rgb(undone, 360, 80), red);
  EXPECT_EQ(Rgb(undone, 360, 290), bg);
  EXPECT_EQ(Rgb(undone, 660, 180), green);
}

}  // namespace
