// The link against a stand-in for the presentation add-in over real ZeroMQ on
// loopback ports: the add-in binds its PULL socket on port1 (where the overlay sends)
// and connects its PUSH socket to port3 (where the overlay listens).
#include "slidehud/zmq_manager.h"
#include "slidehud/tests/fake_addin.h"

#include "platform/debug_sink.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string endpoint(int port) { return "tcp://127.0.0.1:" + std::to_string(port); }

int threadCount() {
  // A sanitizer starts a thread of its own at the first thread start; let that happen
  // before the first count.
  static const bool warm = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)warm;
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  while (dirent* entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

// The add-in's two sockets, each opened and closed on its own.
class AddinPeer {
 public:
  AddinPeer(unsigned short port1, unsigned short port3) : port1_(port1), port3_(port3) {}

  void bindPull() {
    pull_.emplace(context_, zmq::socket_type::pull);
    pull_->set(zmq::sockopt::linger, 0);
    pull_->bind(endpoint(port1_));
  }
  void connectPush() {
    push_.emplace(context_, zmq::socket_type::push);
    push_->set(zmq::sockopt::linger, 0);
    push_->connect(endpoint(port3_));
  }
  void push(const std::string& text) { push_->send(zmq::buffer(text), zmq::send_flags::none); }
  std::optional<std::string> receive(int timeoutMs) {
    pull_->set(zmq::sockopt::rcvtimeo, timeoutMs);
    zmq::message_t message;
    if (!pull_->recv(message)) return std::nullopt;
    return message.to_string();
  }
  void closePull() { pull_.reset(); }
  void closePush() { push_.reset(); }

 private:
  unsigned short port1_, port3_;
  zmq::context_t context_;
  std::optional<zmq::socket_t> pull_, push_;
};

// Signals and log lines in the one order they happened in.
class Recorder {
 public:
  void add(std::string entry) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      entries_.push_back(std::move(entry));
    }
    changed_.notify_all();
  }
  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& done, milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(entries_); });
  }
  bool waitForEntry(const std::string& entry, milliseconds timeout) {
    return waitFor([&](const std::vector<std::string>& all) {
      return std::find(all.begin(), all.end(), entry) != all.end();
    }, timeout);
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(entries_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

template <typename... Args>
std::string call(const char* name, const Args&... args) {
  std::ostringstream out;
  out << name << '(';
  const char* sep = "";
  ((out << sep << args, sep = ","), ...);
  out << ')';
  return out.str();
}

void record(ZmqManager& link, Recorder& rec) {
  link.presentShow.connect([&rec](int current, int size, RECT r, double dpix, double dpiy, bool login) {
    rec.add(call("presentShow", current, size, r.left, r.top, r.right, r.bottom, dpix, dpiy, login));
  });
  link.presentEnd.connect([&rec] { rec.add("presentEnd()"); });
  link.activeGoPage.connect([&rec](int page) { rec.add(call("activeGoPage", page)); });
  link.GenerateBase64Prev.connect([&rec](int times, std::string path) { rec.add(call("GenerateBase64Prev", times, path)); });
  link.powerpntClose.connect([&rec] { rec.add("powerpntClose()"); });
  link.setSlidehudFinish.connect([&rec] { rec.add("setSlidehudFinish()"); });
  link.ResGoBackHwnd.connect([&rec] { rec.add("ResGoBackHwnd()"); });
  link.ResPageCtlHwnd.connect([&rec] { rec.add("ResPageCtlHwnd()"); });
  link.toolbarHeightChange.connect([&rec](int h, int full) { rec.add(call("toolbarHeightChange", h, full)); });
}

class ZmqLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Log lines reach the debug output; the thread id in the receive line varies.
    platform::set_debug_sink([this](const std::string& line) {
      static const std::regex threadId("^(\\[ppt-slidehud-debug\\],收到ZMQ消息,)[0-9]+,");
      static const std::regex parserText("^(\\[ppt-slidehud-error\\],JSON解析出错,).+,$");
      rec_.add(std::regex_replace(std::regex_replace(line, threadId, "$1T,"), parserText, "$1<parser text>,"));
    });
    record(link_, rec_);
    link_.setPorts(port3_, port1_);
    link_.setScreenSize(1920, 1080);
  }
  void TearDown() override {
    link_.stop();
    platform::set_debug_sink(nullptr);
  }
  // The receive line: the text, or its first 256 bytes and how many were left out,
  // then its length.
  static std::string received(const std::string& text) {
    const std::string shown =
        text.size() <= 256 ? text : text.substr(0, 256) + "...(+" + std::to_string(text.size() - 256) + " bytes)";
    return "[ppt-slidehud-debug],收到ZMQ消息,T," + shown + "," + std::to_string(text.size()) + " bytes,";
  }

  const std::pair<int, int> ports_ = slidehud_test::freePorts();
  const unsigned short port1_ = static_cast<unsigned short>(ports_.first);
  const unsigned short port3_ = static_cast<unsigned short>(ports_.second);
  Recorder rec_;
  ZmqManager link_;
};

TEST_F(ZmqLinkTest, IncomingWordsBecomeSignals) {
  AddinPeer addin(port1_, port3_);
  addin.bindPull();
  addin.connectPush();
  ASSERT_TRUE(link_.start());

  const std::string show =
      R"({"cmdLine": "presentShow", "data": {"loginFinish": true, "slideShowLeft": "0", "slideShowTop": "8",)"
      R"( "slideShowRight": "1920", "slideShowBottom": "1080", "dpix": "144", "dpiy": "96", "pageSize": "10",)"
      R"( "currentIndex": "3"}})";
  const std::string dpiLine = "[ppt-slidehud-info],dpix = ,1.5,,dpiy = ,1,,left=,0,top=,8,right=,1920,bottom=,1080,";
  // `show` with one member's value replaced (`value` is JSON).
  auto showWith = [&show](const std::string& member, const std::string& value) {
    std::string text = show;
    const size_t at = text.find(": ", text.find("\"" + member + "\"")) + 2;
    text.replace(at, text.find_first_of(",}", at) - at, value);
    return text;
  };
  auto refused = [](const std::string& word, const std::string& fault) {
    return "[ppt-slidehud-error],add-in word refused: word \"" + word + "\": " + fault + ",";
  };
  auto height = [](const std::string& h, const std::string& full) {
    return R"({"cmdLine": "toolbarHeightChange", "data": {"height": )" + h + R"(, "fullHeight": )" + full + "}}";
  };

  struct Row {
    std::string text;
    std::vector<std::string> after;  // what follows the receive line
  };
  const Row rows[] = {
      {show, {dpiLine, "presentShow(3,10,0,8,1920,1080,1.5,1,1)"}},
      {showWith("loginFinish", R"("true")"), {dpiLine, "presentShow(3,10,0,8,1920,1080,1.5,1,0)"}},
      {showWith("pageSize", R"("10000")"), {dpiLine, "presentShow(3,10000,0,8,1920,1080,1.5,1,1)"}},
      // the current page is passed on as it came, also beyond the page count
      {showWith("pageSize", R"("0")"), {dpiLine, "presentShow(3,0,0,8,1920,1080,1.5,1,1)"}},
      {showWith("currentIndex", R"("11")"), {dpiLine, "presentShow(11,10,0,8,1920,1080,1.5,1,1)"}},
      {showWith("currentIndex", R"("0")"), {dpiLine, "presentShow(0,10,0,8,1920,1080,1.5,1,1)"}},
      // a page count or page no presentation has changes nothing
      {showWith("pageSize", "10"), {refused("presentShow", "data.pageSize: the number 10, not a string of digits")}},
      {showWith("pageSize", R"("-1")"), {refused("presentShow", R"(data.pageSize: "-1" is outside 0..10000)")}},
      {showWith("pageSize", R"("2147483647")"),
       {refused("presentShow", R"(data.pageSize: "2147483647" is outside 0..10000)")}},
      {showWith("pageSize", R"("99999999999999999999")"),
       {refused("presentShow", R"(data.pageSize: "99999999999999999999" is outside 0..10000)")}},
      {showWith("pageSize", R"("6000000")"), {refused("presentShow", R"(data.pageSize: "6000000" is outside 0..10000)")}},
      {showWith("pageSize", R"("ten")"), {refused("presentShow", R"(data.pageSize: "ten" is not a string of digits)")}},
      {showWith("pageSize", R"("12.5")"), {refused("presentShow", R"(data.pageSize: "12.5" is not a string of digits)")}},
      {showWith("pageSize", R"("12abc")"), {refused("presentShow", R"(data.pageSize: "12abc" is not a string of digits)")}},
      {showWith("currentIndex", R"("10001")"), {refused("presentShow", R"(data.currentIndex: "10001" is outside 0..10000)")}},
      {showWith("dpix", R"("0")"), {refused("presentShow", R"(data.dpix: "0" is outside 1..960)")}},
      {showWith("slideShowTop", R"("40000")"), {refused("presentShow", R"(data.slideShowTop: "40000" is outside -32768..32767)")}},
      {R"({"cmdLine": "presentEnd"})", {"presentEnd()"}},
      {R"({"cmdLine": "activeGoPage", "data": {"pageIndex": 7}})", {"activeGoPage(7)"}},
      {R"({"cmdLine": "activeGoPage", "data": {"pageIndex": "3"}})",
       {refused("activeGoPage", R"(data.pageIndex: the text "3", not a number)")}},
      {R"({"cmdLine": "activeGoPage", "data": {"pageIndex": 2.5}})",
       {refused("activeGoPage", "data.pageIndex: 2.5 is not a whole number")}},
      {R"({"cmdLine": "activeGoPage", "data": {"pageIndex": 0}})", {"activeGoPage(0)"}},
      {R"({"cmdLine": "activeGoPage", "data": {"pageIndex": 10001}})",
       {refused("activeGoPage", "data.pageIndex: 10001 is outside 0..10000")}},
      {R"({"cmdLine": "GenerateBase64Prev", "data": {"times": "2", "base64": "/tmp/缩略图 2.png"}})",
       {"GenerateBase64Prev(2,/tmp/缩略图 2.png)"}},
      {R"({"cmdLine": "GenerateBase64Prev", "data": {"times": "two", "base64": "x"}})",
       {refused("GenerateBase64Prev", R"(data.times: "two" is not a string of digits)")}},
      {R"({"cmdLine": "GenerateBase64Prev", "data": {"times": "2", "base64": ")" + std::string(5000, 'p') + "\"}}",
       {refused("GenerateBase64Prev", "data.base64: a text of 5000 bytes, longer than 4096")}},
      {height("78", "120"), {"toolbarHeightChange(78,120)"}},
      {height("351", "1080"), {"toolbarHeightChange(351,1080)"}},
      {height("0", "120"), {refused("toolbarHeightChange", "data.height: 0 is outside 1..351")}},
      {height("-1", "120"), {refused("toolbarHeightChange", "data.height: -1 is outside 1..351")}},
      {height("2147483647", "120"), {refused("toolbarHeightChange", "data.height: 2147483647 is outside 1..351")}},
      {height("352", "120"), {refused("toolbarHeightChange", "data.height: 352 is outside 1..351")}},
      {height("78", "1081"), {refused("toolbarHeightChange", "data.fullHeight: 1081 is outside 0..1080")}},
      {height("\"78\"", "120"), {refused("toolbarHeightChange", R"(data.height: the text "78", not a number)")}},
      {R"({"cmdLine": "powerpntClose"})", {"powerpntClose()"}},
      {R"({"cmdLine": "ResGoBackHwnd"})", {"ResGoBackHwnd()"}},
      {R"({"cmdLine": "ResPageCtlHwnd"})", {"ResPageCtlHwnd()"}},
      {R"({"cmdLine": "presentshow"})", {refused("presentshow", "unknown word")}},
      {R"({"cmdLine": 5})", {refused("", R"(no "cmdLine" text)")}},
      {R"({"data": {"pageIndex": 2}})", {refused("", R"(no "cmdLine" text)")}},
      {R"(["presentEnd"])", {refused("", "not a JSON object")}},
      {"presentEnd", {"[ppt-slidehud-error],JSON解析出错,<parser text>,"}},
      {R"({"cmdLine": "presentEnd",})", {"[ppt-slidehud-error],JSON解析出错,<parser text>,"}},
  };
  // Each row is followed by a marker word; what the row caused lies before it.
  const std::string marker = R"({"cmdLine": "setSlidehudFinish"})";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    addin.push(row.text);
    addin.push(marker);
    ASSERT_TRUE(rec_.waitForEntry("setSlidehudFinish()", milliseconds(3000)));
    std::vector<std::string> expected{received(row.text)};
    expected.insert(expected.end(), row.after.begin(), row.after.end());
    expected.push_back(received(marker));
    expected.push_back("setSlidehudFinish()");
    EXPECT_EQ(rec_.take(), expected);
  }

  // A message of the longest a word may be is read; one byte more and the socket
  // drops the sender's connection without reading it, and the add-in's socket connects
  // again: what it sends after the drop arrives.
  const std::string padded = R"({"cmdLine": "presentEnd", "data": ")";
  const std::string longest = padded + std::string(65536 - padded.size() - 2, 'x') + R"("})";
  ASSERT_EQ(longest.size(), 65536u);
  addin.push(longest);
  addin.push(marker);
  ASSERT_TRUE(rec_.waitForEntry("setSlidehudFinish()", milliseconds(3000)));
  EXPECT_EQ(rec_.take(), (std::vector<std::string>{received(longest), "presentEnd()", received(marker),
                                                   "setSlidehudFinish()"}));
  const std::string dropped =
      "[ppt-slidehud-error],add-in link: a connection to the overlay dropped (a message longer than 65536 bytes, "
      "refused unread, or a sender that closed),";
  addin.push(R"({"cmdLine": "presentEnd", "data": ")" + std::string(65536 - padded.size() - 1, 'x') + R"("})");
  ASSERT_TRUE(rec_.waitForEntry(dropped, milliseconds(3000)));
  addin.push(marker);
  ASSERT_TRUE(rec_.waitForEntry("setSlidehudFinish()", milliseconds(3000)));
  EXPECT_EQ(rec_.take(), (std::vector<std::string>{dropped, received(marker), "setSlidehudFinish()"}));

  // An empty message is skipped without a trace.
  addin.push("");
  addin.push(marker);
  ASSERT_TRUE(rec_.waitForEntry("setSlidehudFinish()", milliseconds(3000)));
  EXPECT_EQ(rec_.take(), (std::vector<std::string>{received(marker), "setSlidehudFinish()"}));
}

TEST_F(ZmqLinkTest, IdleLinkReadsAWordWithin250Milliseconds) {
  AddinPeer addin(port1_, port3_);
  addin.bindPull();
  addin.connectPush();
  ASSERT_TRUE(link_.start());
  // Connected and idle: the first word may still wait for the connection.
  addin.push(R"({"cmdLine": "presentEnd"})");
  ASSERT_TRUE(rec_.waitForEntry("presentEnd()", milliseconds(3000)));
  rec_.take();

  // Words at several phases of the 200 ms idle poll.
  for (int delay : {0, 50, 120, 190, 260}) {
    std::this_thread::sleep_for(milliseconds(delay));
    const auto sent = Clock::now();
    addin.push(R"({"cmdLine": "activeGoPage", "data": {"pageIndex": )" + std::to_string(delay + 1) + "}}");
    const std::string expected = call("activeGoPage", delay + 1);
    ASSERT_TRUE(rec_.waitForEntry(expected, milliseconds(3000)));
    EXPECT_LT(Clock::now() - sent, milliseconds(250)) << "after a pause of " << delay << " ms";
    rec_.take();
  }
}

TEST_F(ZmqLinkTest, TextsSentBeforeTheAddinListensArriveInOrder) {
  ASSERT_TRUE(link_.start());
  const std::vector<std::string> texts = {R"({"cmdLine": "goBack"})", R"({"cmdLine": "clickNext"})",
                                          R"({"cmdLine": "goToPage", "data": {"pageIndex": "3"}})",
                                          R"({"cmdLine": "preivewShow"})"};
  for (const auto& t : texts) link_.send(t);
  std::this_thread::sleep_for(milliseconds(300));  // nobody listens yet

  AddinPeer addin(port1_, port3_);
  addin.bindPull();
  for (const auto& t : texts) EXPECT_EQ(addin.receive(3000), t);
  link_.send("{\"cmdLine\": \"preivewHide\"}");
  EXPECT_EQ(addin.receive(3000), "{\"cmdLine\": \"preivewHide\"}");
  EXPECT_EQ(addin.receive(100), std::nullopt);
}

// With nobody listening the socket queues texts until its limit; a text that then
// cannot be handed over within the send timeout is dropped with an error line, the
// worker goes on, and stop() is not held up by the backlog.
TEST_F(ZmqLinkTest, TextThatCannotBeSentInTimeIsDroppedWithAnErrorLine) {
  ASSERT_TRUE(link_.start());
  const int texts = 1003;
  for (int i = 0; i < texts; ++i) link_.send("{\"n\": " + std::to_string(i) + "}");
  const auto isDrop = [](const std::string& e) { return e.rfind("[ppt-slidehud-error],zmq send error,timeout,", 0) == 0; };
  ASSERT_TRUE(rec_.waitFor([&](const std::vector<std::string>& all) { return std::count_if(all.begin(), all.end(), isDrop) >= 2; },
                           milliseconds(5000)));
  const std::vector<std::string> drops = [&] {
    std::vector<std::string> all = rec_.take(), out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out), isDrop);
    return out;
  }();
  // The first texts (ZeroMQ's default limit is 1000) wait in the socket; the ones
  // past the limit are the dropped ones.
  std::smatch n;
  ASSERT_TRUE(std::regex_search(drops[0], n, std::regex(R"(\{"n": (\d+)\},$)"))) << drops[0];
  EXPECT_GE(std::stoi(n[1]), 1000) << drops[0];

  const auto stopping = Clock::now();
  link_.stop();
  EXPECT_LT(Clock::now() - stopping, milliseconds(1000));
}

// The add-in's receiving socket going away (alone or with the rest of the add-in)
// reports a disconnect, which the link raises as powerpntClose; its handler's stop
// request ends receiving promptly and stop() joins every thread.
TEST_F(ZmqLinkTest, AddinClosingRaisesPowerpntCloseAndTheLinkStops) {
  struct Case {
    const char* name;
    bool closePull, closePush;
  };
  for (const Case c : {Case{"both", true, true}, Case{"its receiving socket", true, false}}) {
    SCOPED_TRACE(c.name);
    const int threadsBefore = threadCount();
    ZmqManager link;
    Recorder rec;
    std::atomic<int64_t> requestedAt{0};  // first stop request, in steady-clock ticks
    link.powerpntClose.connect([&] {
      link.requestStop();
      int64_t none = 0;
      requestedAt.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
      rec.add("powerpntClose()");
    });
    link.activeGoPage.connect([&](int page) { rec.add(call("activeGoPage", page)); });
    const auto ports = slidehud_test::freePorts();
    const unsigned short port1 = static_cast<unsigned short>(ports.first);
    const unsigned short port3 = static_cast<unsigned short>(ports.second);
    link.setPorts(port3, port1);
    auto addin = std::make_unique<AddinPeer>(port1, port3);
    addin->bindPull();
    addin->connectPush();
    ASSERT_TRUE(link.start());
    link.send("{\"cmdLine\": \"clickNext\"}");
    ASSERT_EQ(addin->receive(3000), "{\"cmdLine\": \"clickNext\"}");  // both connections stand
    addin->push(R"({"cmdLine": "activeGoPage", "data": {"pageIndex": 1}})");
    ASSERT_TRUE(rec.waitForEntry("activeGoPage(1)", milliseconds(3000)));
    ASSERT_TRUE(link.receiving());

    if (c.closePull) addin->closePull();
    if (c.closePush) addin->closePush();
    ASSERT_TRUE(rec.waitForEntry("powerpntClose()", milliseconds(5000)));
    const Clock::time_point requested{Clock::duration(requestedAt.load())};
    while (link.receiving() && Clock::now() - requested < milliseconds(1000)) std::this_thread::sleep_for(milliseconds(2));
    EXPECT_FALSE(link.receiving());
    EXPECT_LT(Clock::now() - requested, milliseconds(250));

    const auto stopping = Clock::now();
    link.stop();
    EXPECT_LT(Clock::now() - stopping, milliseconds(1000));
    addin.reset();
    EXPECT_EQ(threadCount(), threadsBefore);
  }
}

// A connection to the listening socket that drops (the add-in's sending socket, or
// any local process that connected) is not the add-in closing: one line, and the
// link goes on reading what arrives.
TEST_F(ZmqLinkTest, AConnectionToTheListeningSocketDroppingOnlyWritesALine) {
  AddinPeer addin(port1_, port3_);
  addin.bindPull();
  addin.connectPush();
  ASSERT_TRUE(link_.start());
  link_.send("{\"cmdLine\": \"clickNext\"}");
  ASSERT_EQ(addin.receive(3000), "{\"cmdLine\": \"clickNext\"}");
  addin.push(R"({"cmdLine": "presentEnd"})");
  ASSERT_TRUE(rec_.waitForEntry("presentEnd()", milliseconds(3000)));

  addin.closePush();
  const std::string dropped =
      "[ppt-slidehud-error],add-in link: a connection to the overlay dropped (a message longer than 65536 bytes, "
      "refused unread, or a sender that closed),";
  ASSERT_TRUE(rec_.waitForEntry(dropped, milliseconds(3000)));
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_TRUE(link_.receiving());
  addin.connectPush();
  addin.push(R"({"cmdLine": "activeGoPage", "data": {"pageIndex": 2}})");
  ASSERT_TRUE(rec_.waitForEntry("activeGoPage(2)", milliseconds(3000)));
  const std::vector<std::string> all = rec_.take();
  EXPECT_EQ(std::count(all.begin(), all.end(), dropped), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "powerpntClose()"), 0);
}

TEST_F(ZmqLinkTest, StopEndsEverythingAfterABindErrorAndDoesNothingBeforeStart) {
  const int threadsBefore = threadCount();
  // Before start: stop, requests and sends do nothing.
  link_.requestStop();
  link_.send("{}");
  link_.stop();
  link_.stop();
  EXPECT_EQ(threadCount(), threadsBefore);

  // The listen port is taken: the listener ends at once, the rest runs until stop().
  zmq::context_t other;
  zmq::socket_t holder(other, zmq::socket_type::pull);
  holder.set(zmq::sockopt::linger, 0);
  holder.bind(endpoint(port3_));
  const int threadsWithHolder = threadCount();
  EXPECT_TRUE(link_.start());
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_FALSE(link_.receiving());
  const auto stopping = Clock::now();
  link_.stop();
  EXPECT_LT(Clock::now() - stopping, milliseconds(1000));
  EXPECT_EQ(threadCount(), threadsWithHolder);
  link_.send("{}");  // after stop: dropped quietly
  link_.stop();
}

}  // namespace
