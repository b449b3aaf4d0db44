// Press to first frame: a synthesised click on the real toolbar page's logo button
// (offscreen, software renderer) until the logo menu has drawn its first frame,
// alternating in the same run with the pen button opening the pen dialog. Also the
// time until the dialog object exists (before the strip's short show delay).
// With --x11 the page is shown on a private X desktop (Xvfb, openbox) instead, once
// with Qt Quick's OpenGL renderer (Mesa's software GL on this machine) and once with
// its software renderer, each in a process of its own, alternating twice; each
// process also gives its resident memory after the opens.
//   classbar_dialog_open_bench [opens]          (default 100 each, after 10 not counted)
//   classbar_dialog_open_bench [opens] --x11
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "apps/classbar/tests/page_support.h"
#include "bench/classbar/percentile.h"
#include "platform/qt/draw_without_gl.h"
#include "testsupport/child_process.h"
#include "testsupport/x_session.h"

using namespace tbtest;
using Clock = std::chrono::steady_clock;

namespace {

struct Open {
  double created = -1, firstFrame = -1;  // ms from the press
};

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Presses `button` and turns the event loop until the dialog it opens has swapped
// its first frame (at most 5 s).
Open timedOpen(QQuickWindow* root, const char* button) {
  QMetaObject::invokeMethod(root, "destroyChildDlg");
  QMetaObject::invokeMethod(root, "switchTools", Q_ARG(QVariant, "pen"));  // a pen press opens
  settle();
  QQuickItem* target = item(root, button);
  const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
  Open open;
  bool swapped = false;
  QMetaObject::Connection frame;
  const auto start = Clock::now();
  QTest::mouseClick(root, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  const auto deadline = start + std::chrono::seconds(5);
  while (!swapped && Clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (open.created < 0) {
      if (QQuickWindow* dlg = openDialog(root)) {
        open.created = since(start);
        frame = QObject::connect(dlg, &QQuickWindow::frameSwapped, [&] {
          if (!swapped) open.firstFrame = since(start);
          swapped = true;
        });
      }
    }
  }
  QObject::disconnect(frame);
  return open;
}

long rssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Runs this program again on the private desktop, once per renderer, alternating.
int compareRenderers(const char* self, int opens) {
  testsupport::XSession x;
  if (!x.start()) {
    std::fprintf(stderr, "no X desktop: %s\n", x.error().c_str());
    return 2;
  }
  const std::string log = "/tmp/classbar_dialog_open_bench." + std::to_string(::getpid()) + ".txt";
  for (int pair = 1; pair <= 2; ++pair) {
    for (const char* renderer : {"opengl", "software"}) {
      std::printf("\n== pair %d, %s renderer ==\n", pair, renderer);
      std::fflush(stdout);
      std::remove(log.c_str());
      testsupport::ChildProcess child;
      child.start(self, {std::to_string(opens), "--renderer", renderer}, log);
      if (child.waitExit(120000) < 0) child.kill();
      std::fputs(testsupport::readFile(log).c_str(), stdout);
    }
  }
  std::remove(log.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int opens = argc > 1 && argv[1][0] != '-' ? std::max(1, std::atoi(argv[1])) : 100;
  const char* renderer = nullptr;  // on the X display, with this Qt Quick renderer
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--x11") == 0) return compareRenderers(argv[0], opens);
    if (std::strcmp(argv[i], "--renderer") == 0 && i + 1 < argc) renderer = argv[++i];
  }
  const int warmUp = 10;
  qputenv("QT_QPA_PLATFORM", renderer ? "xcb" : "offscreen");
  qputenv("QT_QUICK_BACKEND", renderer ? renderer : "software");
  // As the toolbar starts: no GL in the process with the software renderer.
  if (renderer && std::strcmp(renderer, "software") == 0) platform::draw_without_gl();
  QQuickWindow* root = loadPage(96.0);
  if (!root) {
    std::fprintf(stderr, "the page did not load\n");
    return 1;
  }
  settle();
  std::vector<double> logoFrame, logoCreated, penFrame, penCreated;
  for (int i = 0; i < warmUp + opens; ++i) {
    const Open logo = timedOpen(root, "btnLogo");
    const Open pen = timedOpen(root, "btnPen");
    if (logo.firstFrame < 0 || pen.firstFrame < 0) {
      std::fprintf(stderr, "no first frame of the %s dialog within 5 s (open %d)\n",
                   logo.firstFrame < 0 ? "logo" : "pen", i);
      return 1;
    }
    if (i < warmUp) continue;
    logoFrame.push_back(logo.firstFrame), logoCreated.push_back(logo.created);
    penFrame.push_back(pen.firstFrame), penCreated.push_back(pen.created);
    if (i % 20 == 19) LogLines::clear();
  }
  if (!qmlWarnings().empty()) std::fprintf(stderr, "page warning: %s\n", qmlWarnings()[0].c_str());

  std::printf("%d opens each (after %d not counted), logo and pen alternating; milliseconds\n", opens,
              warmUp);
  std::printf("%-34s %8s %8s %8s %8s\n", "", "logo p50", "p95", "pen p50", "p95");
  const struct {
    const char* name;
    std::vector<double>*logo, *pen;
  } rows[] = {{"press -> dialog created", &logoCreated, &penCreated},
              {"press -> dialog's first frame", &logoFrame, &penFrame}};
  for (const auto& r : rows)
    std::printf("%-34s %8.2f %8.2f %8.2f %8.2f   ratio %.2f / %.2f\n", r.name, percentile(*r.logo, 0.5),
                percentile(*r.logo, 0.95), percentile(*r.pen, 0.5), percentile(*r.pen, 0.95),
                percentile(*r.logo, 0.5) / percentile(*r.pen, 0.5),
                percentile(*r.logo, 0.95) / percentile(*r.pen, 0.95));
  if (renderer) {
    std::ifstream maps("/proc/self/maps");
    bool gl = false;
    for (std::string line; std::getline(maps, line);) gl = gl || line.find("_dri.so") != std::string::npos;
    std::printf("resident memory after the opens: %.1f MiB; a GL driver %s\n", rssKb() / 1024.0,
                gl ? "loaded" : "not loaded");
  }
  return 0;
}
