// e2e_bench: the suite's latencies as a user meets them, on a private X desktop
// (Xvfb 1920x1080, openbox, with and without xcompmgr).
//
// Pen to pixel: with the button held, XTEST motions; after each, the root window
// is read around the event's position until ink shows within 2 px of it. Three
// ways: a motion at a time, moving on at 125 Hz, and after a rest (once a motion's
// ink shows, the pen rests 120 ms; the next motion is measured). On the real whiteboard with an empty page and with a page of many strokes,
// and in the same run on dot-window, a minimal Qt window that paints a dot per
// motion (the baseline), and (--only peer) on a peer classroom board, its empty
// page and a page of as many strokes.
// Tap to frame: an XTEST click on a colour of the toolbar's pen dialog until the
// "pen" state frame reaches a bus subscriber.
//
// With --today the programs run as they did before ink was shown ahead of the
// engine's outline: Qt's default update idle time (5 ms) and no ink ahead. The
// whiteboard rows also give the board process's processor time per motion.
//
// With --memory, in place of the pen: each program's resident memory 10 s after it
// became drawable (one process each; the bare Qt window the baseline) and its
// largest mappings.
//
//   e2e_bench [--events N] [--strokes N] [--taps N] [--out FOLDER] [--today]
//             [--only SURFACE] [--memory]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/classroom.h"
#include "testsupport/child_process.h"
#include "testsupport/screen_probe.h"
#include "testsupport/xtest_input.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::ScreenRect;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Reads small areas of the root window over a connection of its own.
class AreaProbe {
 public:
  AreaProbe() : c_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~AreaProbe() { xcb_disconnect(c_); }
  std::uint32_t pixel(int x, int y) {
    std::uint32_t p = 0;
    read(x, y, 1, [&](std::uint32_t v) { p = v; });
    return p;
  }
  // True when a pixel within 2 px of (x, y) is far from the background.
  bool inked(int x, int y, std::uint32_t background) {
    bool ink = false;
    read(x - 2, y - 2, 5, [&](std::uint32_t v) {
      for (int shift : {16, 8, 0})
        ink = ink || std::abs(static_cast<int>((v >> shift) & 0xff) - static_cast<int>((background >> shift) & 0xff)) > 60;
    });
    return ink;
  }

 private:
  template <typename F>
  void read(int x, int y, int size, F each) {
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, x, y, size, size, ~0u), nullptr);
    if (!r) return;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r));
    for (int i = 0; i < size * size; ++i) each(data[i] & 0xffffff);
    free(r);
  }
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
};

// A process's name, parent and processor time (user and system, in clock ticks).
struct ProcStat {
  std::string comm;
  int ppid = 0;
  unsigned long ticks = 0;
};
bool procStat(int pid, ProcStat& out) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return false;
  char line[1024] = {};
  const size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  const char* open = std::strchr(line, '(');
  const char* close = std::strrchr(line, ')');
  if (!open || !close) return false;
  out.comm.assign(open + 1, close);
  unsigned long utime = 0, stime = 0;
  // After the name: state, parent, then nine numbers, then utime and stime.
  if (std::sscanf(close + 2, "%*c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &out.ppid, &utime, &stime) != 3)
    return false;
  out.ticks = utime + stime;
  return true;
}

// This benchmark's busiest descendant named `comm` (a second start of a program
// hands over and ends; other sessions' programs on the machine are not counted):
// its pid (0 when there is none) and processor time so far in clock ticks.
std::pair<int, unsigned long> ourProcess(const std::string& comm) {
  std::pair<int, unsigned long> found{0, 0};
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcStat st;
    if (!procStat(std::atoi(name.c_str()), st) || st.comm != comm) continue;
    bool ours = false;
    for (int up = st.ppid, hops = 0; up > 1 && hops < 16 && !ours; ++hops) {
      ours = up == ::getpid();
      ProcStat parent;
      if (!procStat(up, parent)) break;
      up = parent.ppid;
    }
    if (ours && (found.first == 0 || st.ticks > found.second)) found = {std::atoi(name.c_str()), st.ticks};
  }
  return found;
}

// That process's processor time so far, in ms.
double cpuMs(const std::string& comm) {
  return static_cast<double>(ourProcess(comm).second) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A process's resident memory in KiB, whole and by mapping (/proc/PID/smaps: the
// file mapped, or "[heap]", "[stack]", "[anon]" for anonymous memory), largest first.
struct Resident {
  long totalKb = 0;
  std::vector<std::pair<long, std::string>> mappings;
};
Resident resident(int pid) {
  Resident r;
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/smaps").c_str(), "r");
  if (!f) return r;
  std::vector<std::pair<std::string, long>> byName;  // in the order first met
  std::string current = "[anon]";
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    long kb = 0;
    if (std::sscanf(line, "Rss: %ld kB", &kb) == 1) {
      r.totalKb += kb;
      auto it = std::find_if(byName.begin(), byName.end(), [&](const auto& m) { return m.first == current; });
      if (it == byName.end()) byName.emplace_back(current, kb);
      else it->second += kb;
      continue;
    }
    // A mapping's header: "start-end perms offset dev inode [path]".
    unsigned long inode = 0;
    int pathAt = 0;
    if (std::strchr(line, '-') && std::sscanf(line, "%*[0-9a-f]-%*[0-9a-f] %*s %*s %*s %lu %n", &inode, &pathAt) == 1) {
      std::string path = line + pathAt;
      while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
      current = path.empty() ? "[anon]" : path;
    }
  }
  std::fclose(f);
  for (const auto& [name, kb] : byName) r.mappings.emplace_back(kb, name);
  std::sort(r.mappings.rbegin(), r.mappings.rend());
  return r;
}

struct Figures {
  std::string what;
  std::vector<double> ms;
  int missed = 0;
  int inkedBefore = 0;  // motions skipped: the square showed ink already
  double cpuPerMotion = -1;  // ms of the program's processor time per motion, when measured
  std::string missWord = "without ink in 500 ms";
  double at(double q) const {
    if (ms.empty()) return 0;
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, static_cast<size_t>(q * s.size()))];
  }
  double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

std::vector<Figures> results;

void print(const Figures& f) {
  std::printf("%-60s p50 %7.2f ms  p95 %7.2f ms  max %7.2f ms  (%zu, %d %s)", f.what.c_str(), f.at(0.5),
              f.at(0.95), f.max(), f.ms.size() + f.missed, f.missed, f.missWord.c_str());
  if (f.inkedBefore > 0) std::printf("  %d skipped (ink there before)", f.inkedBefore);
  if (f.cpuPerMotion >= 0) std::printf("  cpu %.3f ms/motion", f.cpuPerMotion);
  std::printf("\n");
  std::fflush(stdout);
  results.push_back(f);
}

// How the pen moves while its button is held.
struct Way {
  int periodMs = 0;  // > 0: moving on, a motion every periodMs
  int restMs = 0;    // > 0: after each motion's ink, the pen rests this long
};
constexpr int kRowGap = 16;  // px between the rows of a measure

// `events` motions in rows of strokes (8 px apart, so the ink of the previous
// motion lies outside the probed square), starting at row y. A motion at a time
// (the Way's default): each motion waits for the previous one's ink (or 500 ms).
// Moving on: one motion every periodMs, each motion's ink waited for meanwhile.
// After a rest: the first motion of a row is made and its ink waited for, not
// measured; every later motion comes restMs after the previous one's ink showed.
// Rows start at x0 (the background is read 50 px left of it), perRow motions each.
Figures penToPixel(const std::string& what, testsupport::XTestInput& input, AreaProbe& probe, int events, int y,
                   Way way, int x0 = 150, int perRow = 160) {
  const int periodMs = way.periodMs;
  Figures f;
  f.what = what;
  const std::uint32_t background = probe.pixel(x0 - 50, y);
  for (int done = 0; done < events; y += kRowGap) {
    input.move(x0, y);
    input.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    input.press();
    input.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    struct Sent {
      int x;
      Clock::time_point at;
    };
    std::vector<Sent> waiting;
    auto next = Clock::now();
    // After a rest, the row's first motion only starts the rest.
    bool measured = way.restMs == 0;
    for (int i = 1; (i <= perRow && done < events) || !waiting.empty();) {
      const bool due = periodMs > 0 ? Clock::now() >= next : waiting.empty() && Clock::now() >= next;
      if (due && i <= perRow && done < events) {
        const int x = x0 + 8 * i++;
        if (measured) ++done;
        next += std::chrono::milliseconds(periodMs);
        // Ink that is there before the motion (other ink of the page) measures nothing.
        if (probe.inked(x, y, background)) {
          if (measured) ++f.inkedBefore;
          continue;
        }
        waiting.push_back({x, Clock::now()});
        input.move(x, y);
      }
      for (auto it = waiting.begin(); it != waiting.end();) {
        const bool inked = probe.inked(it->x, y, background);
        if (!inked && msSince(it->at) <= 500) {
          ++it;
          continue;
        }
        if (measured && inked) f.ms.push_back(msSince(it->at));
        else if (measured) ++f.missed;
        it = waiting.erase(it);
        if (way.restMs > 0) {
          next = Clock::now() + std::chrono::milliseconds(way.restMs);
          measured = true;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    input.release();
    input.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return f;
}

// A stroke of four motions 10 px apart from (x, y), each synchronised with the X server.
void shortStroke(testsupport::XTestInput& input, int x, int y) {
  input.move(x, y);
  input.sync();
  input.press();
  for (int step = 1; step <= 4; ++step) {
    input.sync();
    input.move(x + 10 * step, y + (step % 2) * 4);
  }
  input.sync();
  input.release();
  input.sync();
}

// Short strokes over the top of the page, each waited for until the board reports it.
void fillPage(testsupport::XTestInput& input, e2e::RunningClassroom& room, int strokes) {
  const auto start = Clock::now();
  int lost = 0;
  for (int i = 0; i < strokes; ++i) {
    const int x = 40 + (i % 36) * 50, y = 40 + (i / 36) % 20 * 10 + (i / 720) * 5;
    const size_t before = room.strokes();
    shortStroke(input, x, y);
    if (!testsupport::waitUntil([&] { return room.strokes() > before; }, 2000)) ++lost;
  }
  std::printf("page filled with %d strokes in %.1f s (%d not reported)\n", strokes, msSince(start) / 1000, lost);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// Short strokes in rows 10 px apart over an area (wrapping over it again when full),
// each release synchronised with the X server: for pages that report no strokes.
void fillArea(testsupport::XTestInput& input, int strokes, int x0, int y0, int width, int height) {
  const auto start = Clock::now();
  const int cols = std::max(1, (width - 50) / 50), rows = std::max(1, height / 10);
  for (int i = 0; i < strokes; ++i) {
    const int x = x0 + (i % cols) * 50, y = y0 + (i / cols) % rows * 10;
    shortStroke(input, x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  std::printf("area filled with %d strokes in %.1f s\n", strokes, msSince(start) / 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// A kbus-cli subscriber of the toolbar's state; counts the "pen" frames as they
// arrive and when.
class StateSubscriber {
 public:
  explicit StateSubscriber(const std::string& config) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::dup2(fds[1], 2);
      ::close(fds[0]);
      ::execl(KBUS_CLI_PATH, KBUS_CLI_PATH, "--config", config.c_str(), "--addr", "127.0.0.1", "--port", "0",
              "--user", "kbus", "--password", "kbus@folio", "--id", "bench-sub", "subscribe",
              "toolbar-state-persistent", "--persistent", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    pipe_ = ::fdopen(fds[0], "r");
    reader_ = std::thread([this] {
      char line[4096];
      while (pipe_ && std::fgets(line, sizeof line, pipe_)) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::string(line).find("subscribed") == 0) subscribed_ = true;
        if (std::string(line).find("{\"directives\":\"pen\"") != std::string::npos) times_.push_back(Clock::now());
      }
    });
  }
  ~StateSubscriber() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (pipe_) std::fclose(pipe_);
  }
  bool subscribed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return subscribed_;
  }
  size_t frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return times_.size();
  }
  Clock::time_point last() {
    std::lock_guard<std::mutex> lock(mutex_);
    return times_.back();
  }

 private:
  pid_t pid_ = -1;
  FILE* pipe_ = nullptr;
  std::thread reader_;
  std::mutex mutex_;
  bool subscribed_ = false;
  std::vector<Clock::time_point> times_;
};

Figures tapToFrame(testsupport::XTestInput& input, e2e::RunningClassroom& room, int taps) {
  Figures f;
  f.what = "tap on a colour to the pen frame at a subscriber";
  f.missWord = "without a frame in 2 s";
  ScreenRect dialog;
  if (std::string e = room.openPenDialog(dialog); !e.empty()) {
    std::cerr << "tap-to-frame: " << e << "\n";
    return f;
  }
  const testsupport::ScreenImage screen = testsupport::grabScreen();
  const ScreenRect red = screen.bounds(0xff1c1c, dialog, 4), green = screen.bounds(0x24c367, dialog, 4);
  StateSubscriber subscriber(std::string(SUITE_LAYOUT_DIR) + "/folioboard/bin/config/folio_config.xml");
  testsupport::waitUntil([&] { return subscriber.subscribed(); });
  for (int i = 0; i < taps; ++i) {
    const ScreenRect& colour = i % 2 ? red : green;
    input.move(colour.centreX(), colour.centreY());
    input.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const size_t before = subscriber.frames();
    const auto start = Clock::now();
    input.press();
    input.release();
    input.sync();
    if (testsupport::waitUntil([&] { return subscriber.frames() > before; }, 2000))
      f.ms.push_back(std::chrono::duration<double, std::milli>(subscriber.last() - start).count());
    else
      ++f.missed;
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  int events = 400, strokes = 1000, taps = 100;
  std::string only;  // one surface alone: dots, whiteboard, writing, overlay or peer
  bool memory = false;  // idle memory in place of the pen
  std::string out = std::filesystem::temp_directory_path().string() + "/e2e-bench";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--today") {
      ::setenv("QT_QPA_UPDATE_IDLE_TIME", "5", 1);
      ::setenv("SUITE_INK_AHEAD", "0", 1);
      ::setenv("SUITE_X_SHM", "1", 1);
      std::cout << "today's way: update idle time 5 ms, no ink ahead of the outline, shared memory" << std::endl;
      continue;
    }
    if (a == "--memory") {
      memory = true;
      continue;
    }
    if (i + 1 >= argc) break;
    const char* value = argv[++i];
    if (a == "--events") events = std::atoi(value);
    else if (a == "--strokes") strokes = std::atoi(value);
    else if (a == "--taps") taps = std::atoi(value);
    else if (a == "--out") out = value;
    else if (a == "--only") only = value;
  }
  const auto runs = [&only](const char* surface) { return only.empty() || only == surface; };
  testsupport::XSession x;
  if (const std::string e = e2e::startDesktop(x); !e.empty()) {
    std::cerr << "no X desktop: " << e << "\n";
    return 2;
  }
  std::filesystem::create_directories(out);
  std::cout << "output folder: " << out << std::endl;
  testsupport::XTestInput input;
  AreaProbe probe;
  // With the compositor and without, a motion at a time and moving on at 125 Hz,
  // each on rows of its own.
  // Rows of 160 motions 16 px apart: 3 rows a measure for 400 events.
  std::string program;  // whose processor time is measured, when any
  int x0 = 150, perRow = 160, rowEvents = events;  // where the rows go
  auto measure = [&](const std::string& what, int row, Way way) {
    const double before = program.empty() ? 0 : cpuMs(program);
    Figures f = penToPixel(what, input, probe, rowEvents, row, way, x0, perRow);
    if (!program.empty()) f.cpuPerMotion = (cpuMs(program) - before) / rowEvents;
    print(f);
  };
  // Idle memory: 10 s after the programs became drawable, each one's resident memory
  // and its largest mappings.
  std::vector<std::pair<std::string, Resident>> idle;
  auto idleMemory = [&](const std::vector<std::pair<std::string, std::string>>& programs) {
    std::this_thread::sleep_for(std::chrono::seconds(10));
    for (const auto& [what, comm] : programs) {
      const int pid = ourProcess(comm).first;
      if (pid == 0) {
        std::cerr << comm << " is not running\n";
        continue;
      }
      idle.emplace_back(what, resident(pid));
      std::printf("%-40s idle RSS %7.1f MiB\n", what.c_str(), idle.back().second.totalKb / 1024.0);
      std::fflush(stdout);
    }
  };
  // Each way of moving with the compositor and without: six measures, each on rows
  // of its own below `row`.
  auto measureBoth = [&](const std::string& what, int row) {
    const int block = kRowGap * ((rowEvents + perRow - 1) / perRow);
    for (bool compositor : {true, false}) {
      if (!compositor) x.stopCompositor();
      // The overlay follows the compositor and pictures the desktop anew.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      const std::string how = compositor ? "xcompmgr" : "no compositor";
      measure(what + how + ", a motion at a time", row, Way{});
      measure(what + how + ", moving at 125 Hz", row + block, Way{8, 0});
      measure(what + how + ", after a 120 ms rest", row + 2 * block, Way{0, 120});
      row += 3 * block;
    }
    x.startCompositor();
  };

  // The baseline: a minimal Qt window, with Qt's update idle time as it comes
  // (5 ms) and with none (as our programs paint).
  for (const char* idle : {"", "0"}) {
    if (!runs("dots") || (memory && *idle)) break;
    const char* was = std::getenv("QT_QPA_UPDATE_IDLE_TIME");
    const std::string saved = was ? was : "";
    if (*idle) ::setenv("QT_QPA_UPDATE_IDLE_TIME", idle, 1);
    testsupport::ChildProcess dots;
    dots.start(DOT_WINDOW_PATH, {"-platform", "xcb"}, out + "/dot-window.log");
    if (was) ::setenv("QT_QPA_UPDATE_IDLE_TIME", saved.c_str(), 1);
    else ::unsetenv("QT_QPA_UPDATE_IDLE_TIME");
    const bool shown = testsupport::waitUntil([] {
      for (const auto& w : testsupport::screenWindows())
        if (w.title == "dot-window" && w.viewable && w.rect.width == 1920) return true;
      return false;
    });
    if (!shown) {
      std::cerr << "dot-window did not come up\n";
      return 1;
    }
    if (memory) idleMemory({{"bare Qt window (dot-window)", "dot-window"}});
    else measureBoth(*idle ? "Qt dot window, no idle time, " : "Qt dot window, ", 260);
    dots.signal(SIGTERM);
    dots.waitExit(5000);
  }

  // The real whiteboard, started as a session starts.
  e2e::RunningClassroom room(out + "/classroom");
  if (runs("whiteboard") || runs("writing") || runs("overlay")) {
    if (std::string e = room.start(); !e.empty()) {
      std::cerr << "the suite did not come up: " << e << "\n";
      return 1;
    }
  }
  if (memory && (runs("whiteboard") || runs("overlay"))) {
    idleMemory({{"whiteboard (folioboard)", "folioboard"}, {"toolbar (classbar)", "classbar"}});
  } else if (runs("whiteboard")) {
    program = "folioboard";
    measureBoth("whiteboard, empty page, ", 260);
    fillPage(input, room, strokes);
    testsupport::grabScreen().savePpm(out + "/whiteboard-full-page.ppm");  // to look at
    measureBoth("whiteboard, " + std::to_string(strokes) + " strokes, ", 580);
    print(tapToFrame(input, room, taps));
  }

  // The writing board, started as the toolbar starts it: the overlay's window id as
  // its owner. Rows within its drawing area (above its tool bar).
  std::uint64_t drawWindow = 0;
  for (const auto& w : testsupport::screenWindows())
    if (w.title == "DrawWindow") drawWindow = w.id;
  testsupport::ChildProcess writing;
  if (runs("writing")) {
    writing.start(std::string(SUITE_LAYOUT_DIR) + "/overlayboard/overlayboard",
                  {std::to_string(drawWindow), "--processname=overlayboard"}, out + "/overlayboard.log");
    testsupport::ScreenWindow board;
    testsupport::waitUntil([&] {
      for (const auto& w : testsupport::screenWindows())
        if (w.title == "simpleBoard" && w.viewable) board = w;
      return board.id != 0;
    });
    if (!board.id) {
      std::cerr << "the writing board did not come up\n";
    } else if (memory) {
      idleMemory({{"writing board (overlayboard)", "overlayboard"}});
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      program = "overlayboard";
      // Its top 60 % (above its tool bar) holds the rows: the first half with an empty
      // page, the second after strokes filled the first half (whose rows are done).
      const ScreenRect r = board.rect;
      std::printf("writing board at %d,%d %dx%d\n", r.x, r.y, r.width, r.height);
      x0 = r.x + 80;
      perRow = (r.width - 160) / 8;
      // (Its top edge, about 20 px, is no drawing area.)
      const int top = r.y + 30, half = r.height * 3 / 10 - 20;
      const int rows = std::max(1, half / kRowGap / 6);  // six measures in each half
      rowEvents = std::min(events, rows * perRow);
      measureBoth("writing board, empty page, ", top);
      fillArea(input, strokes, x0, top, r.width - 160, half - 20);
      measureBoth("writing board, " + std::to_string(strokes) + " strokes, ", top + half);
      rowEvents = events;
      x0 = 150;
      perRow = 160;
    }
    writing.signal(SIGTERM);
    writing.waitExit(5000);
  }
  // The toolbar's overlay over the desktop, with its pen.
  if (!runs("overlay") || memory) {
    // not asked for (the toolbar's memory is taken at rest, with the whiteboard's)
  } else if (std::string e = room.overlayPen(1800, 60); !e.empty()) {
    std::cerr << "the overlay did not take the pen: " << e << "\n";
  } else {
    program = "classbar";
    measureBoth("toolbar overlay, empty page, ", 60);
    fillArea(input, strokes, 40, 730, 1840, 200);
    measureBoth("toolbar overlay, " + std::to_string(strokes) + " strokes, ", 390);
  }

  if (runs("whiteboard") || runs("writing") || runs("overlay")) {
    const std::string ended = room.end();
    if (!ended.empty()) std::cerr << "ending: " << ended << "\n";
  }
  // The idle memory table: each program against the bare Qt window, and the
  // mappings that hold most of it.
  const auto printMemory = [&idle] {
    if (idle.empty()) return;
    const long base = idle.front().first.find("bare Qt") == 0 ? idle.front().second.totalKb : 0;
    std::printf("\nidle RSS 10 s after drawable, MiB%s:\n", base ? " (ratio to the bare Qt window)" : "");
    for (const auto& [what, r] : idle) {
      std::printf("  %-36s %7.1f", what.c_str(), r.totalKb / 1024.0);
      if (base) std::printf("  (%.2f)", static_cast<double>(r.totalKb) / base);
      std::printf("\n");
    }
    for (const auto& [what, r] : idle) {
      std::printf("\n%s, largest mappings (MiB):\n", what.c_str());
      for (size_t i = 0; i < r.mappings.size() && i < 12; ++i)
        std::printf("  %7.1f  %s\n", r.mappings[i].first / 1024.0, r.mappings[i].second.c_str());
    }
  };
  if (!runs("peer")) {
    printMemory();
    return 0;
  }

  // The peer: a classroom board of Debian's (package openboard), installed here
  // when missing, on a profile of its own.
  if (std::system("command -v OpenBoard >/dev/null") != 0) {
    std::cout << "installing Debian's openboard package" << std::endl;
    if (std::system("DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends openboard "
                    ">/dev/null 2>&1") != 0)
      std::cerr << "openboard could not be installed\n";
  }
  if (std::system("command -v OpenBoard >/dev/null") == 0) {
    const std::string home = out + "/openboard-home";
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    testsupport::ChildProcess peer;
    peer.start("/usr/bin/OpenBoard", {}, out + "/openboard.log", home);
    const bool shown = testsupport::waitUntil(
        [] {
          for (const auto& w : testsupport::screenWindows())
            if (w.title == "OpenBoard" && w.viewable && w.rect.width == 1920) return true;
          return false;
        },
        20000);
    if (shown && memory) {
      idleMemory({{"OpenBoard (peer)", "OpenBoard"}});
    } else if (shown) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3000));
      program = "OpenBoard";
      measureBoth("OpenBoard (peer), empty page, ", 260);
      // Its full page as the whiteboard's: short strokes above the rows, clear of
      // its tool bar at the top and its palette at the left.
      fillArea(input, strokes, 150, 80, 1700, 170);
      testsupport::grabScreen().savePpm(out + "/peer-full-page.ppm");  // to look at
      measureBoth("OpenBoard (peer), " + std::to_string(strokes) + " strokes, ", 580);
    } else {
      std::cerr << "OpenBoard did not come up\n";
    }
    peer.signal(SIGTERM);
    peer.waitExit(5000);
  }
  if (memory) {
    printMemory();
    return 0;
  }

  // The whiteboard's empty page against the baseline, row for row.
  std::printf("\nwhiteboard (empty page) / Qt dot window at p50:\n");
  auto row = [](const std::string& what) -> const Figures* {
    for (const Figures& f : results)
      if (f.what == what) return &f;
    return nullptr;
  };
  for (const char* how : {"xcompmgr, a motion at a time", "xcompmgr, moving at 125 Hz", "xcompmgr, after a 120 ms rest",
                          "no compositor, a motion at a time", "no compositor, moving at 125 Hz",
                          "no compositor, after a 120 ms rest"}) {
    const Figures* dot = row(std::string("Qt dot window, ") + how);
    const Figures* board = row(std::string("whiteboard, empty page, ") + how);
    if (dot && board) std::printf("  %-40s %.2f\n", how, board->at(0.5) / std::max(dot->at(0.5), 1e-3));
  }
  return 0;
}
