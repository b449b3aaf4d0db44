// A program outside the suite that uses the installed overlay library through its C
// interface, as the presentation add-in does, built against the installed tree alone
// (include/slidehud/slidehud.h, lib/libslidehud.so):
//
//   overlay_user PROCESS_ID
//
// It creates the Qt application and a full-screen "slide show" window, then calls
// init(PROCESS_ID) (the add-in's port file of that id is read), createWindows with the
// show's window, showAllWindows and exec. It prints the window ids ("show <id>",
// "window <index> <id>"), and at SIGTERM ends the event loop, calls uninit, prints
// "uninit" and exits with exec's result.
#include <slidehud/slidehud.h>

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t g_terminate = 0;

class SlideShow : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor(40, 60, 90)); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: overlay_user PROCESS_ID\n");
    return 2;
  }
  // A presentation add-in's host is aware of the screen's DPI: Qt scales nothing.
  QGuiApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
  QGuiApplication app(argc, argv);
  std::signal(SIGTERM, [](int) { g_terminate = 1; });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [] {
    if (g_terminate) QCoreApplication::quit();
  });
  watch.start(50);

  SlideShow show;
  show.showFullScreen();
  std::printf("show %llu\n", static_cast<unsigned long long>(show.winId()));

  init(std::atoi(argv[1]));
  createWindows(static_cast<int>(show.winId()));
  for (unsigned i = 0; i < 4; ++i)
    std::printf("window %u %llu\n", i, static_cast<unsigned long long>(getWindowHWND(i)));
  std::fflush(stdout);
  showAllWindows();
  const int status = exec();
  uninit();
  std::printf("uninit\n");
  return status;
}
