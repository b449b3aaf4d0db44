// leak-probe STAND_IN_DRIVER [--leak]: a Qt program on the X display of $DISPLAY
// that takes the OpenGL path a desktop takes, for the tests of the address build's
// leak check (leak_check_test.cpp).
//
// It loads the stand-in driver (stand_in_driver.cpp), lets it keep its block and
// closes it, as Mesa's loader does with the real driver; shows a widget window, which
// has Qt's GLX integration load the system's driver; with --leak, loses a block of
// its own (leakABlockOfOurOwn) on a thread Qt starts from the event loop; and ends
// its event loop. It prints
//   driver: PATH         each OpenGL driver mapped while the window shows
//   kept: PATH           each one still mapped once the display is closed
// The leak check's report, if any, follows at the exit.
#include <dlfcn.h>
#include <link.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> mappedGlDrivers() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const char* name = info->dlpi_name;
        const size_t length = name ? std::strlen(name) : 0;
        if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0)
          static_cast<std::vector<std::string>*>(out)->emplace_back(name);
        return 0;
      },
      &paths);
  return paths;
}

void print(const char* label, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) std::printf("%s: %s\n", label, path.c_str());
  std::fflush(stdout);
}

bool runStandInDriver(const char* path) {
  void* driver = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!driver) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return false;
  }
  auto start = reinterpret_cast<void (*)()>(dlsym(driver, "standInDriverStart"));
  if (start)
    start();
  else
    std::fprintf(stderr, "%s has no standInDriverStart\n", path);
  dlclose(driver);
  return start != nullptr;
}

// The block is written and its address dropped; nothing of the program keeps it.
void* volatile lastBlock = nullptr;
__attribute__((noinline)) void leakABlockOfOurOwn() {
  char* block = new char[4242];
  std::memset(block, 'x', 4242);
  lastBlock = block;
  lastBlock = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: leak-probe STAND_IN_DRIVER [--leak]\n");
    return 2;
  }
  const bool leak = argc > 2 && std::strcmp(argv[2], "--leak") == 0;
  if (!runStandInDriver(argv[1])) return 2;
  {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(200, 150);
    window.show();
    QTimer::singleShot(200, &app, [&app, leak] {
      print("driver", mappedGlDrivers());
      if (leak) {
        // On a thread of its own: once the thread has ended, no stale copy of the
        // address lies on a stack the leak check reads.
        std::unique_ptr<QThread> thread(QThread::create(leakABlockOfOurOwn));
        thread->start();
        if (!thread->wait(10000)) {
          std::fprintf(stderr, "the leaking thread did not end within 10 s\n");
          std::_Exit(3);
        }
      }
      app.quit();
    });
    app.exec();
  }
  print("kept", mappedGlDrivers());
  return 0;
}
