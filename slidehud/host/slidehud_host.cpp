// slidehud-host: a stand-in for the presentation add-in's process. It opens a
// full-screen "slide show" window, loads the overlay library with dlopen and drives
// it through its C interface: init(pid), createWindows(show window), showAllWindows,
// exec; when the event loop ends, uninit.
//
//   slidehud-host [--library PATH] [--process-id N]
//   slidehud-host [--library PATH] [--pages N] [--seconds S]
//
// With --process-id the add-in's side is someone else's (a test): init reads the port
// file of that process. Without it the host plays the add-in's side of a short show
// itself: it writes its own port file, binds the add-in's socket, and over ZeroMQ
// presents a show of N pages (default 12) with a drawn thumbnail per page, turns
// three pages, follows the overlay's buttons (previous, next, a thumbnail, the strip)
// and ends the show at the end-show button, after S seconds (default: never) or at
// SIGINT/SIGTERM.
//
// It prints the ids of its windows ("show <id>", "window <index> <id>"), what the
// add-in side sends and receives ("sent <word>", "received <text>") and how long
// uninit took ("uninit <ms> ms"), for the tests that watch it.
//
// Lines on its standard input call the interface from a thread of its own, as the
// add-in's calls may come: "hide" hideAllWindows, "show" showAllWindows (each answered
// with "called <line>" once the call returned).
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zmq.h>

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "platform/paths.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/qt/quit_on_signals.h"
#include "platform/thread.h"
#include "slidehud/json11.h"
#include "slidehud/slidehud_loader.h"

namespace {

class SlideShowWindow : public QRasterWindow {
 public:
  void setPage(int page, int pages) {
    page_ = page;
    pages_ = pages;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect area(QPoint(0, 0), size());
    p.fillRect(area, QColor("#2b3a55"));
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(48);
    p.setFont(font);
    QString text = QStringLiteral("slide show");
    if (page_ > 0) text = QStringLiteral("第 %1 页 / 共 %2 页\npage %1 of %2").arg(page_).arg(pages_);
    p.drawText(area, Qt::AlignCenter, text);
  }

 private:
  int page_ = 0;
  int pages_ = 0;
};

// A loopback TCP port that was free a moment ago.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// The add-in's side of a show: its two sockets, on the GUI thread.
class AddinSide {
 public:
  AddinSide(SlideShowWindow& show, int pages) : show_(show), pages_(pages) {}
  ~AddinSide() {
    if (pull_) zmq_close(pull_);
    if (push_) zmq_close(push_);
    if (context_) zmq_ctx_term(context_);
  }

  // Writes the port file of `processId`, binds the receiving socket and connects the
  // sending one (the overlay binds its side in init).
  bool open(int processId) {
    int port1 = freePort();
    int port3 = freePort();
    while (port3 == port1) port3 = freePort();
    const std::string dir = platform::temp_dir() + "/PPTAddin/cache";
    platform::make_dirs(dir);
    std::ofstream(dir + "/tcp_port" + std::to_string(processId) + ".txt")
        << json11::Json(json11::Json::object{{"port1", std::to_string(port1)}, {"port3", std::to_string(port3)}})
               .dump();
    context_ = zmq_ctx_new();
    pull_ = zmq_socket(context_, ZMQ_PULL);
    push_ = zmq_socket(context_, ZMQ_PUSH);
    int zero = 0;
    zmq_setsockopt(pull_, ZMQ_LINGER, &zero, sizeof zero);
    zmq_setsockopt(push_, ZMQ_LINGER, &zero, sizeof zero);
    if (zmq_bind(pull_, ("tcp://127.0.0.1:" + std::to_string(port1)).c_str()) != 0) return false;
    return zmq_connect(push_, ("tcp://127.0.0.1:" + std::to_string(port3)).c_str()) == 0;
  }

  // The show: presented with its thumbnails, three pages turned, the overlay's
  // words answered from then on.
  void play(int seconds, std::function<void()> end) {
    end_ = std::move(end);
    QTimer::singleShot(800, [this] { present(); });
    for (int i = 1; i <= 3; ++i) QTimer::singleShot(800 + 2000 * i, [this] { goPage(page_ + 1); });
    if (seconds > 0) QTimer::singleShot(seconds * 1000, [this] { finish(); });
    auto* poll = new QTimer(&show_);
    QObject::connect(poll, &QTimer::timeout, [this] { receive(); });
    poll->start(50);
  }

 private:
  void send(const json11::Json& message) {
    const std::string text = message.dump();
    zmq_send(push_, text.data(), text.size(), ZMQ_DONTWAIT);
    std::printf("sent %s\n", message["cmdLine"].string_value().c_str());
    std::fflush(stdout);
  }

  void present() {
    using Obj = json11::Json::object;
    const QSize screen = show_.size();
    page_ = 1;
    send(Obj{{"cmdLine", "presentShow"},
             {"data", Obj{{"loginFinish", true},
                          {"slideShowLeft", "0"},
                          {"slideShowTop", "0"},
                          {"slideShowRight", std::to_string(screen.width())},
                          {"slideShowBottom", std::to_string(screen.height())},
                          {"dpix", "96"},
                          {"dpiy", "96"},
                          {"pageSize", std::to_string(pages_)},
                          {"currentIndex", "1"}}}});
    show_.setPage(page_, pages_);
    const std::string dir = platform::temp_dir() + "/PPTAddin/slidehud-host-" + std::to_string(getpid());
    platform::make_dirs(dir);
    for (int page = 1; page <= pages_; ++page) {
      const std::string path = dir + "/page" + std::to_string(page) + ".png";
      thumbnail(page).save(QString::fromStdString(path));
      send(Obj{{"cmdLine", "GenerateBase64Prev"}, {"data", Obj{{"times", std::to_string(page)}, {"base64", path}}}});
    }
  }

  QImage thumbnail(int page) const {
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((page * 37) % 360, 90, 200));
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(64);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(page));
    return image;
  }

  void goPage(int page) {
    if (page_ == 0 || page < 1 || page > pages_) return;
    page_ = page;
    show_.setPage(page_, pages_);
    send(json11::Json::object{{"cmdLine", "activeGoPage"}, {"data", json11::Json::object{{"pageIndex", page}}}});
  }

  void receive() {
    char buffer[4096];
    for (;;) {
      const int n = zmq_recv(pull_, buffer, sizeof buffer, ZMQ_DONTWAIT);
      if (n < 0) return;
      const std::string text(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer)));
      std::printf("received %s\n", text.c_str());
      std::fflush(stdout);
      std::string err;
      const json11::Json message = json11::Json::parse(text, err);
      const std::string word = message["cmdLine"].string_value();
      if (word == "clickNext") {
        goPage(page_ + 1);
      } else if (word == "clickForward") {
        goPage(page_ - 1);
      } else if (word == "goToPage") {
        goPage(std::atoi(message["data"]["pageIndex"].string_value().c_str()));
      } else if (word == "goBack") {
        finish();
      }
    }
  }

  void finish() {
    if (finished_) return;
    finished_ = true;
    send(json11::Json::object{{"cmdLine", "presentEnd"}});
    send(json11::Json::object{{"cmdLine", "powerpntClose"}});
    if (end_) end_();
  }

  SlideShowWindow& show_;
  const int pages_;
  int page_ = 0;
  bool finished_ = false;
  std::function<void()> end_;
  void* context_ = nullptr;
  void* pull_ = nullptr;
  void* push_ = nullptr;
};

int usage() {
  std::fprintf(stderr,
               "usage: slidehud-host [--library PATH] [--process-id N]\n"
               "       slidehud-host [--library PATH] [--pages N] [--seconds S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The add-in's host is aware of the screen's DPI: the overlay's windows lie in the
  // screen's pixels, over a slide show in the same pixels.
  platform::make_dpi_aware();
  QGuiApplication app(argc, argv);  // takes Qt's own options out of argv
  platform::quit_on_termination_signals();

  std::string libraryPath = platform::program_dir() + "/../lib/libslidehud.so";
  int processId = static_cast<int>(getpid());
  bool playAddin = true;
  int pages = 12;
  int seconds = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    if (arg == "--library") {
      libraryPath = argv[++i];
    } else if (arg == "--process-id") {
      processId = std::atoi(argv[++i]);
      playAddin = false;
    } else if (arg == "--pages") {
      pages = std::atoi(argv[++i]);
      if (pages < 1 || pages > 10000) return usage();
    } else if (arg == "--seconds") {
      seconds = std::atoi(argv[++i]);
    } else {
      return usage();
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

  AddinSide addin(show, pages);
  if (playAddin && !addin.open(processId)) {
    std::fprintf(stderr, "slidehud-host: cannot open the add-in's sockets\n");
    return 1;
  }
  api.init(processId);
  api.createWindows(static_cast<int>(show.winId()));
  for (unsigned i = 0; i < 4; ++i)
    std::printf("window %u %llu\n", i, static_cast<unsigned long long>(api.getWindowHWND(i)));
  std::fflush(stdout);
  api.showAllWindows();
  // Left running at the end: it waits on the standard input.
  platform::start_thread([api] {
    for (std::string line; std::getline(std::cin, line);) {
      if (line == "hide") {
        api.hideAllWindows();
      } else if (line == "show") {
        api.showAllWindows();
      } else {
        continue;
      }
      std::printf("called %s\n", line.c_str());
      std::fflush(stdout);
    }
  }).detach();
  if (playAddin) {
    addin.play(seconds, [&api] {
      // The add-in hides the overlay when its show ends, then closes.
      api.hideAllWindows();
      QTimer::singleShot(300, [] { QCoreApplication::quit(); });
    });
  }
  const int status = api.exec();

  QElapsedTimer timer;
  timer.start();
  api.uninit();
  std::printf("uninit %lld ms\n", static_cast<long long>(timer.elapsed()));
  std::fflush(stdout);
  // The library's windows are gone with its controller; it stays loaded until exit.
  return status;
}
