// slidehud-host: a stand-in for the presentation add-in's process. It opens a
// full-screen "slide show" window, loads the overlay library with dlopen and drives
// it through its C interface: init(pid), createWindows(show window), showAllWindows,
// exec; when the event loop ends (SIGINT/SIGTERM), uninit.
//
//   slidehud-host [--library PATH] [--process-id N]
//
// --process-id names the add-in process whose port file init reads (default: this
// process's id).
// It prints the ids of its windows ("show <id>", "window <index> <id>") and how long
// uninit took ("uninit <ms> ms"), for the tests that watch it.
#include <dlfcn.h>
#include <unistd.h>

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "platform/paths.h"
#include "platform/qt/quit_on_signals.h"
#include "slidehud/slidehud_loader.h"

namespace {

class SlideShowWindow : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect area(QPoint(0, 0), size());
    p.fillRect(area, QColor("#2b3a55"));
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(48);
    p.setFont(font);
    p.drawText(area, Qt::AlignCenter, QStringLiteral("slide show"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // takes Qt's own options out of argv
  platform::quit_on_termination_signals();

  std::string libraryPath = platform::program_dir() + "/../lib/libslidehud.so";
  int processId = static_cast<int>(getpid());
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--library" && i + 1 < argc) {
      libraryPath = argv[++i];
    } else if (arg == "--process-id" && i + 1 < argc) {
      processId = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: slidehud-host [--library PATH] [--process-id N]\n");
      return 2;
    }
  }

  void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "slidehud-host: cannot load %s: %s\n", libraryPath.c_str(), dlerror());
    return 1;
  }
  slidehud::OverlayApi api;
  if (!slidehud::resolveOverlayApi(library, api)) return 1;

  SlideShowWindow show;
  show.setTitle(QStringLiteral("slide show"));
  show.showFullScreen();
  std::printf("show %llu\n", static_cast<unsigned long long>(show.winId()));

  api.init(processId);
  api.createWindows(static_cast<int>(show.winId()));
  for (unsigned i = 0; i < 4; ++i)
    std::printf("window %u %llu\n", i, static_cast<unsigned long long>(api.getWindowHWND(i)));
  std::fflush(stdout);
  api.showAllWindows();
  const int status = api.exec();

  QElapsedTimer timer;
  timer.start();
  api.uninit();
  std::printf("uninit %lld ms\n", static_cast<long long>(timer.elapsed()));
  std::fflush(stdout);
  // The library's windows are gone with its controller; it stays loaded until exit.
  return status;
}
