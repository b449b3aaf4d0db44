// slidehud-host under a private X desktop (Xvfb with openbox), the test playing the
// presentation add-in: the overlay's windows read back through xcb, clicked with
// xdotool.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "slidehud/json11.h"
#include "slidehud/overlay_layout.h"
#include "slidehud/overlay_log.h"
#include "slidehud/tests/fake_addin.h"
#include "testsupport/child_process.h"
#include "testsupport/sanitizer_build.h"
#include "testsupport/screen_probe.h"
#include "testsupport/x_session.h"

#include <QColor>
#include <QImage>

extern char** environ;

namespace json11 {
void PrintTo(const Json& value, std::ostream* out) { *out << value.dump(); }
}  // namespace json11

namespace slidehud {

void PrintTo(const WindowRect& r, std::ostream* out) {
  *out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

using Clock = std::chrono::steady_clock;

// The host process with its standard output read line by line.
class Host {
 public:
  bool start(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& extraEnv) {
    int fds[2];
    int input[2];
    if (pipe(fds) != 0) return false;
    if (pipe2(input, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string key = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const std::string& extra : extraEnv) replaced = replaced || extra.rfind(key, 0) == 0;
      if (!replaced) envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    close(input[0]);
    out_ = fds[0];
    in_ = input[1];
    return rc == 0;
  }
  // A line on the host's standard input (a call it makes from a thread of its own).
  bool command(const std::string& line) {
    const std::string text = line + "\n";
    return write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  ~Host() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
  }
  // The next line that starts with `prefix`, within `ms` (a sanitized host loads its
  // Qt Quick scenes several times slower).
  std::string lineStartingWith(const std::string& prefix, int ms = 10000 * testsupport::kSanitizerSlowdown) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      size_t nl;
      while ((nl = buffer_.find('\n')) != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (line.rfind(prefix, 0) == 0) return line;
      }
      const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0) return std::string();
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return std::string();
      char chunk[512];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::string();
      buffer_.append(chunk, size_t(n));
    }
  }
  // The overlay's four windows as the host names them ("window <index> <id>"), in
  // index order; 0 for one that was not named in its place.
  std::vector<xcb_window_t> overlayWindows() {
    std::vector<xcb_window_t> windows;
    for (unsigned i = 0; i < 4; ++i) {
      std::istringstream line(lineStartingWith("window "));
      std::string word;
      unsigned index = 0;
      unsigned long wid = 0;
      line >> word >> index >> wid;
      windows.push_back(index == i ? xcb_window_t(wid) : 0);
    }
    return windows;
  }
  pid_t pid() const { return pid_; }
  // Ends the event loop as a termination request does; the exit status as waitExit
  // gives it. A sanitizer build's host takes longer to end: the address sanitizer
  // checks for leaks at the exit.
  int terminate(int ms = 5000 * testsupport::kSanitizerSlowdown) {
    kill(pid_, SIGTERM);
    return waitExit(ms);
  }
  // The exit status once the host ends by itself, 128 + the signal that ended it, or
  // -1 while it still runs after `ms`.
  int waitExit(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  std::string buffer_;
};

class X {
 public:
  X() : c_(xcb_connect(nullptr, nullptr)) {}
  ~X() { xcb_disconnect(c_); }
  bool ok() const { return c_ && !xcb_connection_has_error(c_); }

  // Root-relative geometry of a mapped window; empty when unmapped.
  std::optional<WindowRect> mappedGeometry(xcb_window_t w) {
    auto* attrs = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    if (!attrs) return std::nullopt;
    const bool mapped = attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attrs);
    if (!mapped) return std::nullopt;
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    if (!g) return std::nullopt;
    auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root(), 0, 0), nullptr);
    WindowRect r{t ? t->dst_x : g->x, t ? t->dst_y : g->y, g->width, g->height};
    free(t);
    free(g);
    return r;
  }

  xcb_window_t activeWindow() {
    const xcb_atom_t atom = intern("_NET_ACTIVE_WINDOW");
    auto* reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root(), atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t w = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
      w = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    free(reply);
    return w;
  }

 private:
  xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
  xcb_atom_t intern(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
  }
  xcb_connection_t* c_;
};

bool waitUntil(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

json11::Json parsed(const std::optional<std::string>& text) {
  std::string err;
  return text ? json11::Json::parse(*text, err) : json11::Json();
}

void click(int x, int y) {
  ASSERT_EQ(testsupport::runTool("xdotool", {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}), 0);
}

void clickCentre(const WindowRect& r, int dx = 0, int dy = 0) {
  click(r.x + (dx ? dx : r.width / 2), r.y + (dy ? dy : r.height / 2));
}


// A memory figure of the host in kB from /proc: "VmRSS" (resident now) or "VmHWM"
// (the peak resident so far).
long memoryKb(pid_t pid, const std::string& field = "VmRSS") {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// The overlay's log lines (every file of its log folder).
std::string overlayLog(const std::string& temp) {
  std::string text;
  const std::filesystem::path dir = std::filesystem::path(temp) / "PPTAddin" / "slidehud";
  if (std::filesystem::exists(dir))
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".log") {
        std::ifstream in(e.path());
        text.append(std::istreambuf_iterator<char>(in), {});
      }
  return text;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A private temporary folder for one host; empty when none could be made.
std::string privateFolder() {
  char tmpl[] = "/tmp/slidehud-host-XXXXXX";
  return mkdtemp(tmpl) ? std::string(tmpl) : std::string();
}

// The number of descriptors a process holds, from /proc.
int descriptors(pid_t pid) {
  int n = 0;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  if (!std::filesystem::exists(dir)) return -1;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    ++n;
  }
  return n;
}

// How a local process's connection to the overlay's port goes quiet: right after
// connecting, after ZeroMQ's greeting and handshake, or in the middle of a message
// (60000 bytes announced, half of them sent).
enum class Stall { AfterConnecting, AfterTheHandshake, InAMessage };

int stalledConnection(int port, Stall how) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  std::string bytes;
  if (how != Stall::AfterConnecting) {
    // ZMTP 3.0: signature, version, the NULL mechanism, as a client; then READY
    // naming a PUSH socket.
    std::string greeting(64, '\0');
    greeting[0] = '\xff';
    greeting[9] = '\x7f';
    greeting[10] = 3;
    greeting.replace(12, 4, "NULL");
    const std::string ready = std::string("\x05READY\x0bSocket-Type\0\0\0\x04PUSH", 26);
    bytes = greeting + '\x04' + static_cast<char>(ready.size()) + ready;
  }
  if (how == Stall::InAMessage)
    bytes += std::string("\x02\0\0\0\0\0\0\xea\x60", 9) + std::string(30000, 'x');
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return fd;
}

std::string pageWord(int page) {
  return R"({"cmdLine":"activeGoPage","data":{"pageIndex":)" + std::to_string(page) + "}}";
}

std::string showWord(const std::string& pageSize, int current = 1) {
  return R"({"cmdLine":"presentShow","data":{"loginFinish":true,"slideShowLeft":"0","slideShowTop":"0",)"
         R"("slideShowRight":"800","slideShowBottom":"600","dpix":"96","dpiy":"96","pageSize":)" +
         pageSize + R"(,"currentIndex":")" + std::to_string(current) + R"("}})";
}

// The host offscreen, the test playing the add-in over the real link.
class OffscreenHost : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/slidehud-host-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    temp_ = tmpl;
    addin_ = std::make_unique<slidehud_test::FakeAddin>(temp_, kId);
    ASSERT_TRUE(host_.start(SLIDEHUD_HOST_PATH, {"--library", SLIDEHUD_LIBRARY_PATH, "--process-id", std::to_string(kId)},
                            {"QT_QPA_PLATFORM=offscreen", "QT_QUICK_BACKEND=software", "TMPDIR=" + temp_}));
    ASSERT_FALSE(host_.lineStartingWith("window 3 ").empty());
  }
  void TearDown() override { std::filesystem::remove_all(temp_); }

  // Sends `word` and waits until the log holds one more `line` than before.
  bool sendAndLog(const std::string& word, const std::string& line) {
    const size_t before = occurrences(overlayLog(temp_), line);
    addin_->send(word);
    return waitUntil([&] { return occurrences(overlayLog(temp_), line) > before; }, 3000);
  }

  static constexpr int kId = 4343;
  std::string temp_;
  std::unique_ptr<slidehud_test::FakeAddin> addin_;
  Host host_;
};

TEST_F(OffscreenHost, WordsOutOfRangeChangeNothingAndKeepTheMemoryOfATenPageShow) {
  ASSERT_TRUE(sendAndLog(showWord(R"("10")"), "SlideShowBegin,1,10,"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long baseline = memoryKb(host_.pid());
  ASSERT_GT(baseline, 0);

  const std::string height = R"({"cmdLine":"toolbarHeightChange","data":{"fullHeight":100,"height":)";
  const struct {
    std::string word;
    std::string fault;
  } cases[] = {
      {showWord(R"("-1")"), R"(data.pageSize: "-1" is outside 0..10000)"},
      {showWord(R"("2147483647")"), R"(data.pageSize: "2147483647" is outside 0..10000)"},
      {showWord(R"("6000000")"), R"(data.pageSize: "6000000" is outside 0..10000)"},
      {showWord(R"("many")"), R"(data.pageSize: "many" is not a string of digits)"},
      {showWord(R"("2.5")"), R"(data.pageSize: "2.5" is not a string of digits)"},
      {height + "0}}", "data.height: 0 is outside 1..146"},
      {height + "-1}}", "data.height: -1 is outside 1..146"},
      {height + "2147483647}}", "data.height: 2147483647 is outside 1..146"},
      {height + "601}}", "data.height: 601 is outside 1..146"},  // the offscreen screen is 800x600
  };
  int page = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_TRUE(sendAndLog(c.word, c.fault));
    // a valid show still works
    page = page % 10 + 1;
    EXPECT_TRUE(sendAndLog(showWord(R"("10")", page), "SlideShowBegin," + std::to_string(page) + ",10,"));
    const long rss = memoryKb(host_.pid());
    EXPECT_LT(std::abs(rss - baseline), baseline / 10) << rss << " kB against " << baseline << " kB";
  }
  const std::string log = overlayLog(temp_);
  EXPECT_EQ(occurrences(log, "add-in word refused"), std::size(cases)) << log;
  EXPECT_EQ(host_.terminate(), 0);
}

// Messages longer than the 64 KiB cap, through the real link: each is refused with one
// line without the host ever holding it, and the add-in's next words get through (its
// socket reconnects). The largest comes from a process of its own.
TEST_F(OffscreenHost, MessagesOverTheCapAreRefusedUnreadAndTheShowGoesOn) {
  ASSERT_TRUE(sendAndLog(showWord(R"("10")"), "SlideShowBegin,1,10,"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long baseline = memoryKb(host_.pid(), "VmHWM");
  ASSERT_GT(baseline, 0);

  const std::string refusal = "longer than 65536";
  const struct {
    const char* name;
    size_t bytes;
    bool ownProcess;
  } rows[] = {{"70 KB", 70000, false}, {"10 MB", 10u << 20, false}, {"400 MB", 400u << 20, true}};
  int page = 1;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = occurrences(overlayLog(temp_), refusal);
    testsupport::ChildProcess sender;
    if (row.ownProcess) {
      ASSERT_TRUE(sender.start(SLIDEHUD_PUSH_PATH, {std::to_string(addin_->port3()), std::to_string(row.bytes)}));
    } else {
      const std::string word = R"({"cmdLine":"presentEnd","data":")";
      addin_->send(word + std::string(row.bytes - word.size() - 2, 'x') + "\"}");
    }
    EXPECT_TRUE(waitUntil([&] { return occurrences(overlayLog(temp_), refusal) > before; }, 10000));
    if (row.ownProcess) {
      EXPECT_EQ(sender.waitExit(), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string log = overlayLog(temp_);
    EXPECT_EQ(occurrences(log, refusal), before + 1) << log;
    EXPECT_EQ(log.find("onSlideShowEnd"), std::string::npos);  // none of it was read
    const long peak = memoryKb(host_.pid(), "VmHWM");
    EXPECT_LT(peak, baseline + baseline / 10) << peak << " kB at the peak against " << baseline << " kB";

    // the show goes on
    page = page % 10 + 1;
    EXPECT_TRUE(sendAndLog(showWord(R"("10")", page), "SlideShowBegin," + std::to_string(page) + ",10,"));
  }
  EXPECT_EQ(host_.terminate(), 0);
}

// Local processes that connect to the overlay's port and go quiet (right after
// connecting, after the handshake, in the middle of a message): the host drops them
// within its bound while this process still holds its ends, and gives back their
// descriptors and memory; the add-in's own link answers throughout.
TEST_F(OffscreenHost, StalledConnectionsAreDroppedAndGiveBackTheirDescriptorsAndMemory) {
  ASSERT_TRUE(sendAndLog(showWord(R"("10")"), "SlideShowBegin,1,10,"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int baseFds = descriptors(host_.pid());
  const long baseRss = memoryKb(host_.pid());
  ASSERT_GT(baseFds, 0);
  ASSERT_GT(baseRss, 0);
  // Room for every connection, at both ends.
  constexpr int kConnections = 1000;
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  ASSERT_EQ(prlimit(host_.pid(), RLIMIT_NOFILE, &limit, nullptr), 0);
  ASSERT_GE(limit.rlim_cur, rlim_t(baseFds + 2 * kConnections + 100));

  // More connections at once than ZeroMQ's backlog holds wait for their turn, so the
  // first ones may be dropped before the last ones are in.
  std::vector<int> held;
  int peakFds = 0;
  long peakRss = 0;
  const auto opening = Clock::now();
  for (int i = 0; i < kConnections; ++i) {
    const int fd = stalledConnection(addin_->port3(), static_cast<Stall>(i % 3));
    ASSERT_GE(fd, 0) << "connection " << i;
    held.push_back(fd);
    if (i % 50 == 0) peakFds = std::max(peakFds, descriptors(host_.pid()));
  }
  const auto opened = Clock::now();
  int fds = 0, page = 1;
  do {
    fds = descriptors(host_.pid());
    peakFds = std::max(peakFds, fds);
    peakRss = std::max(peakRss, memoryKb(host_.pid()));
    page = page % 10 + 1;
    EXPECT_TRUE(sendAndLog(pageWord(page), "onSideShowNext," + std::to_string(page) + ",")) << "page " << page;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while ((fds > baseFds || occurrences(overlayLog(temp_), "a connection to the overlay dropped") < size_t(kConnections)) &&
           Clock::now() - opened < std::chrono::seconds(20));
  const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - opened).count();
  std::cout << "opened in " << std::chrono::duration_cast<std::chrono::milliseconds>(opened - opening).count()
            << " ms; host: " << baseFds << " descriptors, " << peakFds << " at the peak, " << fds << " "
            << tookMs << " ms after the last was opened; " << baseRss << " kB resident, " << peakRss
            << " kB at the peak" << std::endl;
  EXPECT_GE(peakFds, baseFds + kConnections / 2) << "the host took the connections";
  EXPECT_LE(fds, baseFds);
  EXPECT_EQ(occurrences(overlayLog(temp_), "a connection to the overlay dropped"), size_t(kConnections));
  // 5 s without a greeting, or 1 s to the ping and 5 s without an answer, and the
  // monitor's round.
  EXPECT_LT(tookMs, 9000);
  // A sanitizer's allocator keeps freed memory aside to catch later uses of it (the
  // address sanitizer's quarantine), so the memory comes back in an ordinary build only.
  long rss = 0;
  if (testsupport::kSanitizerSlowdown == 1) {
    EXPECT_TRUE(waitUntil([&] { return (rss = memoryKb(host_.pid())) < baseRss + baseRss / 10; }, 3000))
        << rss << " kB resident against " << baseRss << " kB before and " << peakRss << " kB at the peak";
  }
  for (int fd : held) ::close(fd);
  EXPECT_TRUE(sendAndLog(pageWord(page % 10 + 1), "onSideShowNext," + std::to_string(page % 10 + 1) + ","));
  EXPECT_EQ(host_.terminate(), 0);
}

// A flood of long messages of control bytes from anything on the machine: each one's
// line holds an excerpt and the message's length, and the log grows by its budget a
// second at most.
TEST_F(OffscreenHost, AFloodOfLongMessagesGrowsTheLogByItsBudgetOnly) {
  ASSERT_TRUE(sendAndLog(showWord(R"("10")"), "SlideShowBegin,1,10,"));
  const size_t before = overlayLog(temp_).size();
  const auto start = Clock::now();
  const std::string flood(65000, '\x01');
  for (int i = 0; i < 500; ++i) addin_->send(flood);
  // A word sent behind the flood is read after all of it; its line is written in a
  // second that has room left.
  bool read = false;
  for (int page = 1; !read && Clock::now() - start < std::chrono::seconds(60); ++page)
    read = sendAndLog(pageWord(page % 10 + 1), "onSideShowNext," + std::to_string(page % 10 + 1) + ",");
  ASSERT_TRUE(read);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string log = overlayLog(temp_);
  const size_t grown = log.size() - before;
  std::cout << "the log grew by " << grown << " bytes in " << seconds << " s" << std::endl;
  EXPECT_LE(grown, OverlayLog::kBytesPerSecond * static_cast<size_t>(std::ceil(seconds) + 1));

  const size_t at = log.find("收到ZMQ消息", before);
  ASSERT_NE(at, std::string::npos);
  const std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_LT(line.size(), 1200u);
  EXPECT_EQ(line.substr(line.size() - std::strlen(",65000 bytes,")), ",65000 bytes,");
  // Each message wrote its two lines (the receive line and the parser's refusal), or
  // they are counted in a line that names what was left out, written with the first
  // line of a later second. (A slower build may read the flood slowly enough to write
  // it all.)
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ASSERT_TRUE(sendAndLog(pageWord(1), "onSideShowNext,1,"));
  const std::string after = overlayLog(temp_).substr(before);
  size_t leftOut = 0;
  const std::string note = "[ppt-slidehud-error],log: ";
  for (size_t at = after.find(note); at != std::string::npos; at = after.find(note, at + 1)) {
    const std::string noteLine = after.substr(at, after.find('\n', at) - at);
    leftOut += std::stoul(noteLine.substr(note.size()));
    const std::string tail = " bytes) left out, more than 262144 bytes in a second,";
    EXPECT_TRUE(noteLine.size() > tail.size() && noteLine.compare(noteLine.size() - tail.size(), tail.size(), tail) == 0)
        << noteLine;
  }
  const size_t written = occurrences(after, ",65000 bytes,") + occurrences(after, "JSON解析出错");
  std::cout << written << " lines of the flood written, " << leftOut << " left out" << std::endl;
  EXPECT_GE(written + leftOut, 1000u);
  EXPECT_EQ(host_.terminate(), 0);
}

TEST_F(OffscreenHost, TerminationDuringTheLargestShowEndsTheHostWithinHalfASecond) {
#if defined(__SANITIZE_ADDRESS__)
  // Under the address sanitizer the leak checker runs when the host ends: it scans the
  // heap and symbolises every leak it matches against the suppression list (Qt Quick's
  // textures), about a second on its own on a loaded machine, besides the host's own
  // stop (0.3-0.4 s sanitized with the check off, 0.1 s in an ordinary build).
  constexpr int kBoundMs = 3000;
#elif defined(__SANITIZE_THREAD__)
  // The thread sanitizer holds every ending process for a second (its atexit_sleep_ms),
  // so that threads still running meet the end's teardown, besides the host's own
  // slower stop.
  constexpr int kBoundMs = 1000 + 500 * testsupport::kSanitizerSlowdown;
#else
  constexpr int kBoundMs = 500;
#endif
  ASSERT_TRUE(sendAndLog(showWord(R"("10000")", 9999), "SlideShowBegin,9999,10000,"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = Clock::now();
  ASSERT_EQ(host_.terminate(kBoundMs + 2000), 0);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_LT(ms, kBoundMs);
}

TEST(Host, DrivesTheOverlayOverAShowOnARealDesktop) {
  testsupport::XSession session;
  ASSERT_TRUE(session.start()) << session.error();
  char tmpl[] = "/tmp/slidehud-host-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string temp = tmpl;
  const int id = 4242;
  setenv("TMPDIR", temp.c_str(), 1);
  slidehud_test::FakeAddin addin(temp, id);

  Host host;
  ASSERT_TRUE(host.start(SLIDEHUD_HOST_PATH, {"--library", SLIDEHUD_LIBRARY_PATH, "--process-id", std::to_string(id)},
                         {"QT_QPA_PLATFORM=xcb", "QT_QUICK_BACKEND=software", "TMPDIR=" + temp}));
  const std::string showLine = host.lineStartingWith("show ");
  ASSERT_FALSE(showLine.empty());
  const xcb_window_t show = xcb_window_t(std::stoul(showLine.substr(5)));
  const std::vector<xcb_window_t> windows = host.overlayWindows();
  for (xcb_window_t w : windows) ASSERT_NE(w, 0u);
  X x;
  ASSERT_TRUE(x.ok());
  enum { Goback, PageCtl, Preview, Exch };

  // the host showed its windows already; the add-in's word shows them
  addin.send(R"({"cmdLine":"presentShow","data":{"loginFinish":true,"slideShowLeft":"0",)"
             R"("slideShowTop":"0","slideShowRight":"1920","slideShowBottom":"1080","dpix":"96",)"
             R"("dpiy":"96","pageSize":"5","currentIndex":"1"}})");
  OverlayLayout layout = computeLayout(0, 1920, 1080, 78, true);
  ASSERT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[Goback]) == layout.goback; }, 5000));
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[Exch]) == layout.exch; }, 2000));
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[PageCtl]) == layout.pageCtl; }, 2000));
  EXPECT_FALSE(x.mappedGeometry(windows[Preview]).has_value());
  ASSERT_TRUE(waitUntil([&] { return x.activeWindow() == show; }, 3000));

  using Obj = json11::Json::object;
  clickCentre(layout.goback);
  EXPECT_EQ(parsed(addin.receive()), json11::Json(Obj{{"cmdLine", "goBack"}}));
  clickCentre(layout.pageCtl, 6 + 72 + 96 + 36);  // next
  EXPECT_EQ(parsed(addin.receive()), json11::Json(Obj{{"cmdLine", "clickNext"}}));
  clickCentre(layout.pageCtl, 6 + 36);  // previous
  EXPECT_EQ(parsed(addin.receive()), json11::Json(Obj{{"cmdLine", "clickForward"}}));
  clickCentre(layout.pageCtl, 6 + 72 + 48);  // centre: the strip opens
  EXPECT_EQ(parsed(addin.receive()), json11::Json(Obj{{"cmdLine", "preivewShow"}}));
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[Preview]) == layout.preview; }, 2000));
  clickCentre(layout.preview, 18 + 108, 12 + 2 * 122 + 56);  // the third thumbnail
  EXPECT_EQ(parsed(addin.receive()),
            json11::Json(Obj{{"cmdLine", "goToPage"}, {"data", Obj{{"pageIndex", "3"}}}}));
  clickCentre(layout.pageCtl, 6 + 72 + 48);  // centre again: the strip closes
  EXPECT_EQ(parsed(addin.receive()), json11::Json(Obj{{"cmdLine", "preivewHide"}}));
  EXPECT_TRUE(waitUntil([&] { return !x.mappedGeometry(windows[Preview]).has_value(); }, 2000));

  // the switch-side button rewrites the setting and moves the windows
  clickCentre(layout.exch);
  layout = computeLayout(0, 1920, 1080, 78, false);
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[Goback]) == layout.goback; }, 2000));
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[PageCtl]) == layout.pageCtl; }, 2000));
  std::ifstream setting(temp + "/PPTAddin/slidehud/qtConfig.txt");
  std::string text((std::istreambuf_iterator<char>(setting)), {});
  EXPECT_EQ(parsed(text), json11::Json(Obj{{"bLeft", false}}));

  // no click took the focus from the show
  EXPECT_EQ(x.activeWindow(), show);

  // the add-in closes: the overlay stops listening, and uninit is quick
  addin.send(R"({"cmdLine":"powerpntClose"})");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_EQ(host.terminate(), 0);
  const std::string uninitLine = host.lineStartingWith("uninit ", 1000);
  ASSERT_FALSE(uninitLine.empty());
  EXPECT_LT(std::stoi(uninitLine.substr(7)), 1000) << uninitLine;
  std::filesystem::remove_all(temp);
}

// A thumbnail file the host's GUI thread could wait on for good (a FIFO nobody writes
// to): the windows still hide within 100 ms of hideAllWindows, the FIFO is refused
// with a line, and a picture named after it shows.
TEST(Host, AThumbnailThatCouldBlockNeverHoldsUpTheWindows) {
  // What only has to come at all: a sanitizer build's host is several times slower.
  constexpr int kWaitMs = 3000 * testsupport::kSanitizerSlowdown;
  testsupport::XSession session;
  ASSERT_TRUE(session.start()) << session.error();
  const std::string temp = privateFolder();
  ASSERT_FALSE(temp.empty());
  const int id = 4244;
  slidehud_test::FakeAddin addin(temp, id);
  const std::string fifo = temp + "/f.png", picture = temp + "/red.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  QImage red(320, 180, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  ASSERT_TRUE(red.save(QString::fromStdString(picture)));

  Host host;
  ASSERT_TRUE(host.start(SLIDEHUD_HOST_PATH, {"--library", SLIDEHUD_LIBRARY_PATH, "--process-id", std::to_string(id)},
                         {"QT_QPA_PLATFORM=xcb", "QT_QUICK_BACKEND=software", "TMPDIR=" + temp}));
  const std::vector<xcb_window_t> windows = host.overlayWindows();
  for (xcb_window_t w : windows) ASSERT_NE(w, 0u);
  X x;
  ASSERT_TRUE(x.ok());
  enum { Goback, PageCtl, Preview, Exch };
  addin.send(showWord(R"("5")"));
  const OverlayLayout layout = computeLayout(0, 1920, 1080, 78, true);
  ASSERT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[PageCtl]) == layout.pageCtl; }, 2 * kWaitMs));
  const auto openStrip = [&] {
    clickCentre(layout.pageCtl, 6 + 72 + 48);
    EXPECT_EQ(parsed(addin.receive(kWaitMs)), json11::Json(json11::Json::object{{"cmdLine", "preivewShow"}}));
    return waitUntil([&] { return x.mappedGeometry(windows[Preview]) == layout.preview; }, kWaitMs);
  };
  ASSERT_TRUE(openStrip());

  const auto thumbnail = [&](int page, const std::string& path) {
    addin.send(json11::Json(json11::Json::object{
                                {"cmdLine", "GenerateBase64Prev"},
                                {"data", json11::Json::object{{"times", std::to_string(page)}, {"base64", path}}}})
                   .dump());
  };
  thumbnail(1, fifo);
  const std::string refused = "thumbnail not shown," + fifo + ",not a regular file,";
  EXPECT_TRUE(waitUntil([&] { return overlayLog(temp).find(refused) != std::string::npos; }, kWaitMs));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the word has reached the page

  const auto mapped = [&] {
    int n = 0;
    for (xcb_window_t w : windows) n += x.mappedGeometry(w).has_value();
    return n;
  };
  ASSERT_EQ(mapped(), 4);
  const auto asked = Clock::now();
  ASSERT_TRUE(host.command("hide"));
  ASSERT_TRUE(waitUntil([&] { return mapped() == 0; }, 3000)) << mapped() << " windows still shown";
  const auto hideMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
  EXPECT_LT(hideMs, 100 * testsupport::kSanitizerSlowdown);
  std::cout << "hidden after " << hideMs << " ms" << std::endl;
  EXPECT_EQ(parsed(addin.receive(kWaitMs)), json11::Json(json11::Json::object{{"cmdLine", "preivewHide"}}));

  // shown again, the strip shows the picture named after the FIFO
  ASSERT_TRUE(host.command("show"));
  ASSERT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[PageCtl]) == layout.pageCtl; }, kWaitMs));
  ASSERT_TRUE(openStrip());
  thumbnail(2, picture);
  const int cx = layout.preview.x + 18 + 28 + (216 - 28) / 2, cy = layout.preview.y + 12 + 122 + 56;
  uint32_t seen = 0;
  EXPECT_TRUE(waitUntil(
      [&] {
        const testsupport::ScreenImage screen = testsupport::grabScreen(testsupport::ScreenRect{cx, cy, 1, 1});
        seen = screen.empty() ? 0 : screen.at(cx, cy);
        return !screen.empty() && screen.near(cx, cy, 0xff0000);
      },
      kWaitMs))
      << std::hex << seen;
  EXPECT_EQ(host.terminate(), 0);
  std::filesystem::remove_all(temp);
}

TEST(Host, PlaysTheAddinsSideOfAShortShowByHand) {
  testsupport::XSession session;
  testsupport::XSessionOptions options;
  options.compositor = true;  // the pages' rounded corners are translucent
  ASSERT_TRUE(session.start(options)) << session.error();
  char tmpl[] = "/tmp/slidehud-hand-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string temp = tmpl;

  Host host;
  ASSERT_TRUE(host.start(SLIDEHUD_HOST_PATH, {"--library", SLIDEHUD_LIBRARY_PATH, "--pages", "8", "--seconds", "30"},
                         {"QT_QPA_PLATFORM=xcb", "QT_QUICK_BACKEND=software", "TMPDIR=" + temp}));
  const std::vector<xcb_window_t> windows = host.overlayWindows();
  ASSERT_EQ(windows.size(), 4u);
  ASSERT_FALSE(host.lineStartingWith("sent presentShow").empty());
  X x;
  ASSERT_TRUE(x.ok());
  enum { Goback, PageCtl, Preview, Exch };
  const OverlayLayout layout = computeLayout(0, 1920, 1080, 78, true);
  ASSERT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[Goback]) == layout.goback; }, 5000));
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[Exch]) == layout.exch; }, 2000));
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[PageCtl]) == layout.pageCtl; }, 2000));
  // the add-in turns a page; the page number opens the strip with its thumbnails
  ASSERT_FALSE(host.lineStartingWith("sent activeGoPage", 4000).empty());
  clickCentre(layout.pageCtl, 6 + 72 + 48);
  EXPECT_FALSE(host.lineStartingWith("received {\"cmdLine\": \"preivewShow\"}").empty());
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[Preview]) == layout.preview; }, 2000));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const testsupport::ScreenImage screen = testsupport::grabScreen();
  ASSERT_FALSE(screen.empty());
  QImage shot(screen.width, screen.height, QImage::Format_RGB32);
  for (int y = 0; y < screen.height; ++y)
    for (int xx = 0; xx < screen.width; ++xx) shot.setPixel(xx, y, 0xff000000u | screen.at(xx, y));
  EXPECT_TRUE(shot.save(QString::fromStdString(testsupport::outputDir() + "/hand-mode.png")));

  // the end-show button ends the show: the add-in ends it and the host closes
  clickCentre(layout.goback);
  EXPECT_FALSE(host.lineStartingWith("sent presentEnd").empty());
  EXPECT_EQ(host.waitExit(5000 * testsupport::kSanitizerSlowdown), 0);
  std::filesystem::remove_all(temp);
}

}  // namespace
}  // namespace slidehud
