// The overlay on a private X desktop (Xvfb with openbox), this program playing both
// the host and the presentation add-in:
// - "presentShow" sent by the add-in until the three buttons are exposed on screen,
//   p50 and p95, against "activeGoPage" until the page control shows the page (the
//   link's own latency, measured the same way in the same run);
// - the process's CPU share while the windows stand shown and faded.
//
//   slidehud_bench [--rounds N] [--idle-seconds N]   (defaults 40 and 20)
#include <sys/resource.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/dpi_awareness.h"
#include "slidehud/main_progress.h"
#include "slidehud/overlay_windows.h"
#include "slidehud/tests/fake_addin.h"
#include "testsupport/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Milliseconds until `done` holds, running the event loop; -1 after 5 s.
double msUntil(const std::function<bool()>& done) {
  const auto t0 = Clock::now();
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (Clock::now() - t0 > std::chrono::seconds(5)) return -1;
    QThread::usleep(200);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void spin(int ms) {
  msUntil([t0 = Clock::now(), ms] { return Clock::now() - t0 > std::chrono::milliseconds(ms); });
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * v.size()))];
}

std::string presentShow(int index) {
  return R"({"cmdLine":"presentShow","data":{"loginFinish":true,"slideShowLeft":"0","slideShowTop":"0",)"
         R"("slideShowRight":"1920","slideShowBottom":"1080","dpix":"96","dpiy":"96","pageSize":"20",)"
         R"("currentIndex":")" + std::to_string(index) + R"("}})";
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 40;
  int idleSeconds = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--idle-seconds")) idleSeconds = std::atoi(argv[i + 1]);
  }
  testsupport::XSession session;
  if (!session.start()) {
    std::fprintf(stderr, "no X desktop: %s\n", session.error().c_str());
    return 1;
  }
  QTemporaryDir temp;
  setenv("TMPDIR", temp.path().toUtf8().constData(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("QT_QUICK_BACKEND", "software", 1);
  platform::make_dpi_aware();
  QGuiApplication app(argc, argv);

  const int id = 5151;
  slidehud_test::FakeAddin addin(temp.path().toStdString(), id);
  auto overlay = std::make_shared<slidehud::MainProgress>();
  overlay->init(id);
  std::vector<WId> handles;
  overlay->createWindows(handles, 0);
  std::vector<slidehud::OverlayWindow*> buttons{overlay->gobackWindow(), overlay->exchWindow(),
                                                overlay->pageCtlWindow()};
  auto allExposed = [&] {
    for (auto* w : buttons)
      if (!w->view().isExposed()) return false;
    return true;
  };
  auto noneVisible = [&] {
    for (auto* w : buttons)
      if (w->view().isVisible()) return false;
    return true;
  };

  std::vector<double> show, page;
  QQuickItem* pageCtl = overlay->pageCtlWindow()->page();
  for (int r = 0; r < rounds; ++r) {
    // the show ends and the host arms the next one
    addin.send(R"({"cmdLine":"presentEnd"})");
    spin(250);
    overlay->hideAllWindows();
    msUntil(noneVisible);
    overlay->showAllWindows();
    spin(50);
    addin.send(presentShow(1));
    const double s = msUntil(allExposed);
    if (s >= 0) show.push_back(s);
    const int target = 2 + r % 10;
    addin.send(R"({"cmdLine":"activeGoPage","data":{"pageIndex":)" + std::to_string(target) + "}}");
    const double p = msUntil([&] { return pageCtl->property("currentIndex").toInt() == target; });
    if (p >= 0) page.push_back(p);
  }
  if (show.empty() || page.empty()) {
    std::fprintf(stderr, "the windows did not show\n");
    return 1;
  }
  std::printf("presentShow to three buttons exposed: p50 %.1f ms, p95 %.1f ms (%zu rounds)\n",
              percentile(show, 0.5), percentile(show, 0.95), show.size());
  std::printf("activeGoPage to page shown (link alone): p50 %.1f ms, p95 %.1f ms\n", percentile(page, 0.5),
              percentile(page, 0.95));
  std::printf("ratio show / link: p50 %.2f\n", percentile(show, 0.5) / percentile(page, 0.5));

  // idle: windows shown, faded after their three seconds at rest
  spin(5000);
  const double cpu0 = cpuSeconds();
  const auto t0 = Clock::now();
  QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
  app.exec();
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("idle with the windows shown: %.3f %% of one core over %.0f s\n",
              100.0 * (cpuSeconds() - cpu0) / wall, wall);
  overlay->uninit();
  return 0;
}
