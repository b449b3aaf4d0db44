// Press to first frame: a synthesised click on the real toolbar page's logo button
// (offscreen, software renderer) until the logo menu has drawn its first frame,
// alternating in the same run with the pen button opening the pen dialog. Also the
// time until the dialog object exists (before the strip's short show delay).
//   classbar_dialog_open_bench [opens]      (default 100 each, after 10 not counted)
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "apps/classbar/tests/page_support.h"
#include "bench/classbar/percentile.h"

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

}  // namespace

int main(int argc, char** argv) {
  const int opens = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int warmUp = 10;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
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
  return 0;
}
