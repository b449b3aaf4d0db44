// Interaction capture: what a question to the class costs, and how long the toolbar's
// strip is off the screen for its picture.
// 1. sendInteractMsg(0) in a class, timed until its "sendQuestion" directive arrives at
//    a raw peer through kbusd, with a fake screen grab of 3840 x 2160; baseline in the
//    same run, alternating: encoding that picture once as JPEG of quality 20.
// 2. On Xvfb 1920 x 1080 with openbox (without, then with xcompmgr): the span the
//    strip's window is not viewable per capture, seen by a thread polling the X server;
//    baseline, alternating: a grab of the screen alone.
//   classbar_interact_bench [rounds]      (default 50, after 5 not counted)
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/util/img_utils.h"
#include "apps/classbar/tests/page_bus_support.h"
#include "bench/classbar/peer_arrivals.h"
#include "platform/qt/screen_grabber.h"
#include "testsupport/x_session.h"

using namespace tbtest;
using tbbench::Clock;

namespace {

double msSince(Clock::time_point start, Clock::time_point end = Clock::now()) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// A screen-sized picture with detail everywhere (JPEG work depends on it).
QImage busyScreen(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  std::mt19937 noise(7);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x)
      line[x] = qRgb((x / 7 + y / 5) & 255, (x * y / 97) & 255, static_cast<int>(noise() & 63) + ((x / 64) & 1) * 128);
  }
  return img;
}

// Watches one window's map state on a connection of its own and records each span in
// which it was not viewable.
class OffScreenWatch {
 public:
  explicit OffScreenWatch(xcb_window_t w) : window_(w), thread_([this] { run(); }) {}
  ~OffScreenWatch() {
    stop_ = true;
    thread_.join();
  }
  std::vector<double> spans() {
    std::lock_guard<std::mutex> lock(mutex_);
    return spans_;
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return spans_.size();
  }

 private:
  void run() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool off = false;
    Clock::time_point since;
    while (!stop_) {
      xcb_get_window_attributes_reply_t* a =
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), nullptr);
      const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(a);
      const auto now = Clock::now();
      if (!viewable && !off) off = true, since = now;
      if (viewable && off) {
        off = false;
        std::lock_guard<std::mutex> lock(mutex_);
        spans_.push_back(msSince(since, now));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    xcb_disconnect(c);
  }

  xcb_window_t window_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<double> spans_;
  std::thread thread_;
};

void report(const char* what, const std::vector<double>& v, const std::vector<double>& base, const char* unit) {
  const double p50 = percentile(v, 0.5), p95 = percentile(v, 0.95);
  const double b50 = percentile(base, 0.5), b95 = percentile(base, 0.95);
  std::printf("%-58s %8.1f %8.1f   baseline %8.1f %8.1f %s   ratio %.2f / %.2f\n", what, p50, p95, b50, b95,
              unit, b50 > 0 ? p50 / b50 : 0, b95 > 0 ? p95 / b95 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const int warmUp = 5;
  testsupport::XSession x;
  if (!x.start()) {
    std::fprintf(stderr, "X session: %s\n", x.error().c_str());
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("QT_QUICK_BACKEND", "software");
  PageOnBus bus;
  std::string error;
  if (!bus.start(error) || !kbusd_test::peerSubscribe(bus.peer, "peer", kSharedTopic)) {
    std::fprintf(stderr, "%s\n", error.empty() ? "the peer could not subscribe" : error.c_str());
    return 1;
  }
  QTemporaryDir work;
  QDir::setCurrent(work.path());
  ClassStatus::instance().setTeachState(1);
  InteractManager& im = InteractManager::instance();

  // 1. A question with a 3840 x 2160 picture, to the peer.
  const QImage big = busyScreen(3840, 2160);
  platform::FakeScreenGrabber fake(big);
  platform::ScreenGrabber::install(&fake);
  const QImage rgb = big.convertToFormat(QImage::Format_RGB888);
  const cv::Mat mat(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                    static_cast<size_t>(rgb.bytesPerLine()));
  tbbench::PeerArrivals questions(bus, [](const WireMsg& m) {
    return m.topic == kSharedTopic && m.data.find("\"directives\":\"sendQuestion\"") != std::string::npos;
  });
  std::vector<double> question, encode, writeFull, reencode;
  for (int i = 0; i < warmUp + rounds; ++i) {
    const int before = questions.count();
    const auto start = Clock::now();
    im.sendInteractMsg(0, "");
    const auto deadline = start + std::chrono::seconds(10);
    while (questions.count() == before && Clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (questions.count() == before) {
      std::fprintf(stderr, "no sendQuestion at the peer within 10 s (round %d)\n", i);
      return 1;
    }
    const double q = msSince(start, questions.last());
    const auto e0 = Clock::now();
    std::vector<uchar> bytes;
    cv::imencode(".jpg", mat, bytes, {cv::IMWRITE_JPEG_QUALITY, 20});
    const double e = msSince(e0);
    // The capture's two file steps alone, for where the time goes.
    const auto w0 = Clock::now();
    big.save("parts_full.jpg", "JPG");
    const double w = msSince(w0);
    const auto r0 = Clock::now();
    CImgUtils::Reencode("parts_cut.jpg", "parts_full.jpg", {cv::IMWRITE_JPEG_QUALITY, 20});
    const double r = msSince(r0);
    if (i >= warmUp) question.push_back(q), encode.push_back(e), writeFull.push_back(w), reencode.push_back(r);
    LogLines::clear();
  }
  questions.stop();
  std::printf("%d rounds (after %d not counted), milliseconds, p50 p95\n", rounds, warmUp);
  report("question, 3840x2160 grab -> sendQuestion at the peer", question, encode, "(encode q20)");
  report("  of which: write the full picture (Qt JPEG)", writeFull, encode, "(encode q20)");
  report("  of which: re-encode file to file at q20", reencode, encode, "(encode q20)");

  // 2. The strip off the screen per capture, on the X server's screen.
  platform::ScreenGrabber::install(nullptr);
  QWindow* strip = bus.root;
  for (bool compositor : {false, true}) {
    if (compositor && !x.startCompositor()) {
      std::fprintf(stderr, "xcompmgr: %s\n", x.error().c_str());
      return 1;
    }
    waitUntil([&] { return strip->isVisible(); });
    settle();
    OffScreenWatch watch(static_cast<xcb_window_t>(strip->winId()));
    std::vector<double> off, plain;
    for (int i = 0; i < warmUp + rounds; ++i) {
      const size_t before = watch.count();
      if (im.captureScreen().empty()) {
        std::fprintf(stderr, "the capture failed\n");
        return 1;
      }
      waitUntil([&] { return watch.count() > before; }, 2000);
      settle();
      const auto p0 = Clock::now();
      const QImage shot = platform::ScreenGrabber::instance()->grab();
      const double p = msSince(p0);
      if (shot.isNull()) return 1;
      if (i >= warmUp) plain.push_back(p);
      LogLines::clear();
    }
    const std::vector<double> spans = watch.spans();
    off.assign(spans.size() > static_cast<size_t>(warmUp) ? spans.begin() + warmUp : spans.end(), spans.end());
    report(compositor ? "strip off screen per capture, 1920x1080, xcompmgr"
                      : "strip off screen per capture, 1920x1080, no compositor",
           off, plain, "(grab alone)");
  }
  return 0;
}
