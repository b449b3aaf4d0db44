// The overlay's handling of the presentation add-in's words, without windows: the
// link's receive slot (conversion, log, decoding, checks) with every signal connected
// to a checker. An input is one message as it comes off the socket. Each input is
// handled for a 1920x1080 and a 640x480 screen; an accepted word must come out in
// the ranges the windows rely on, and its toolbar height must lay the windows out on
// the screen.
#include <cstdlib>
#include <string>
#include <utility>

#include "kbus/fuzz/fuzz_target.h"
#include "platform/debug_sink.h"
#include "slidehud/addin_words.h"
#include "slidehud/overlay_layout.h"
#include "slidehud/zmq_manager.h"

namespace {

int g_screenWidth = 1920;
int g_screenHeight = 1080;

void check(bool ok) {
  if (!ok) std::abort();
}

bool inside(const slidehud::WindowRect& r, int width, int height) {
  return r.width >= 1 && r.height >= 1 && r.x >= 0 && r.y >= 0 && r.x + r.width <= width &&
         r.y + r.height <= height;
}

ZmqManager* makeLink() {
  // The log lines are built and dropped: no file is open, and the debug output
  // would fill the fuzzer's standard error.
  platform::set_debug_sink([](const std::string&) {});
  auto* link = new ZmqManager;
  link->presentShow.connect([](int currentIndex, int pageSize, RECT rect, double dpix, double dpiy, bool) {
    check(pageSize >= 0 && pageSize <= slidehud::kMaxPages);
    check(currentIndex >= 0 && currentIndex <= slidehud::kMaxPages);
    check(dpix > 0 && dpix <= slidehud::kMaxDpi / 96.0 && dpiy > 0 && dpiy <= slidehud::kMaxDpi / 96.0);
    for (int v : {rect.left, rect.top, rect.right, rect.bottom})
      check(v >= slidehud::kMinCoordinate && v <= slidehud::kMaxCoordinate);
  });
  link->activeGoPage.connect([](int page) { check(page >= 0 && page <= slidehud::kMaxPages); });
  link->GenerateBase64Prev.connect([](int page, const std::string& path) {
    check(page >= 1 && page <= slidehud::kMaxPages);
    check(path.size() <= slidehud::kMaxPathBytes);
  });
  link->toolbarHeightChange.connect([](int height, int fullHeight) {
    check(height >= 1 && fullHeight >= 0 && fullHeight <= g_screenHeight);
    const int width = g_screenWidth;
    for (bool left : {true, false}) {
      const slidehud::OverlayLayout l = slidehud::computeLayout(0, width, g_screenHeight, height, left);
      check(inside(l.goback, width, g_screenHeight) && inside(l.exch, width, g_screenHeight));
      check(inside(l.pageCtl, width, g_screenHeight) && inside(l.preview, width, g_screenHeight));
    }
  });
  return link;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ZmqManager* link = makeLink();  // never started: no socket, no thread
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& screen : {std::make_pair(1920, 1080), std::make_pair(640, 480)}) {
    g_screenWidth = screen.first;
    g_screenHeight = screen.second;
    link->setScreenSize(screen.first, screen.second);
    link->onReceive(text.data(), static_cast<int>(text.size()));
  }
  return 0;
}
