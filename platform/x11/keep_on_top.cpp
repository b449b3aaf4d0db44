#include "platform/x11/keep_on_top.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/debug_sink.h"
#include "platform/thread.h"
#include "platform/x11/x11_connection.h"

namespace platform {
namespace {

// One watcher for the process, started with the first kept window.
class TopKeeper {
 public:
  static TopKeeper& instance() {
    static TopKeeper keeper;
    return keeper;
  }

  bool add(xcb_window_t w) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!startLocked()) return false;
    if (!bypassManager(w)) return false;
    if (std::find(kept_.begin(), kept_.end(), w) == kept_.end()) kept_.push_back(w);
    wakeLocked();
    return true;
  }

  void remove(xcb_window_t w) {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.erase(std::remove(kept_.begin(), kept_.end(), w), kept_.end());
  }

  ~TopKeeper() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      wakeLocked();
    }
    if (thread_.joinable()) thread_.join();
    if (wake_ >= 0) close(wake_);
  }

 private:
  bool startLocked() {
    if (thread_.joinable()) return true;
    auto x = std::make_unique<x11::Connection>();
    if (!x->ok()) return false;
    x_ = std::move(x);
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_->get(), x_->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x_->get());
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = platform::start_thread([this] { run(); });
    return true;
  }

  // A managed window lives in the manager's layers, and a focused full-screen
  // window's layer lies above any other; only a window the manager leaves alone can
  // be raised over it. The window is made override-redirect; shown already, it is
  // unmapped, left to be withdrawn by the manager, and mapped again.
  bool bypassManager(xcb_window_t w) {
    xcb_connection_t* c = x_->get();
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    if (!a) return false;
    const bool bypassing = a->override_redirect;
    const bool shown = a->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(a);
    if (bypassing) return true;
    const std::uint32_t on = 1;
    xcb_change_window_attributes(c, w, XCB_CW_OVERRIDE_REDIRECT, &on);
    if (!shown) {
      x_->sync();
      return true;
    }
    xcb_unmap_window(c, w);
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < deadline) {
      xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
      const bool withdrawn = !r || r->parent == x_->root();
      std::free(r);
      if (withdrawn) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    xcb_map_window(c, w);
    x_->sync();
    return true;
  }

  void wakeLocked() {
    const std::uint64_t one = 1;
    if (wake_ >= 0 && write(wake_, &one, sizeof one) < 0) {
      // a full counter already wakes the thread
    }
  }

  // The child of the root that holds `w` (its frame under a window manager); 0
  // when the window is gone.
  xcb_window_t topLevelOf(xcb_window_t w) {
    for (int depth = 0; depth < 8; ++depth) {
      xcb_query_tree_reply_t* r =
          xcb_query_tree_reply(x_->get(), xcb_query_tree(x_->get(), w), nullptr);
      if (!r) return 0;
      const xcb_window_t parent = r->parent;
      std::free(r);
      if (parent == x_->root()) return w;
      if (parent == XCB_NONE) return 0;
      w = parent;
    }
    return 0;
  }

  bool viewable(xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
        x_->get(), xcb_get_window_attributes(x_->get(), w), nullptr);
    const bool ok = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return ok;
  }

  // Raises the kept frames when a shown window of someone else lies above one, or
  // when they are out of the order they were kept in (one of them was shown again or
  // raised by its program: a full-screen drawing layer must not come over its strip).
  void restack() {
    std::vector<xcb_window_t> kept;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      kept = kept_;
    }
    std::vector<xcb_window_t> frames;
    for (xcb_window_t w : kept) {
      if (!x_->exists(w)) {
        // Destroyed: forget it before its id is handed to another window.
        std::lock_guard<std::mutex> lock(mutex_);
        kept_.erase(std::remove(kept_.begin(), kept_.end(), w), kept_.end());
        continue;
      }
      if (!viewable(w)) continue;
      const xcb_window_t f = topLevelOf(w);
      if (f && std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
    }
    if (frames.empty()) return;
    xcb_query_tree_reply_t* r =
        xcb_query_tree_reply(x_->get(), xcb_query_tree(x_->get(), x_->root()), nullptr);
    if (!r) return;
    const xcb_window_t* children = xcb_query_tree_children(r);
    const int n = xcb_query_tree_children_length(r);
    std::vector<xcb_window_t> order(children, children + n);  // bottom to top
    std::free(r);
    std::size_t lowest = order.size();
    bool inOrder = true;
    std::size_t previous = 0;
    for (xcb_window_t f : frames) {
      auto it = std::find(order.begin(), order.end(), f);
      if (it == order.end()) continue;
      const auto at = static_cast<std::size_t>(it - order.begin());
      if (lowest != order.size() && at < previous) inOrder = false;
      lowest = std::min(lowest, at);
      previous = at;
    }
    bool covered = !inOrder;
    for (std::size_t i = lowest + 1; i < order.size() && !covered; ++i)
      if (std::find(frames.begin(), frames.end(), order[i]) == frames.end() && viewable(order[i]))
        covered = true;
    if (!covered) return;
    if (!allowRaise()) return;
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    for (xcb_window_t f : frames)
      xcb_configure_window(x_->get(), f, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(x_->get());
  }

  // Another program fighting for the top must not turn this into a busy loop.
  bool allowRaise() {
    const auto now = std::chrono::steady_clock::now();
    if (now - window_start_ > std::chrono::seconds(1)) {
      window_start_ = now;
      raises_ = 0;
    }
    if (++raises_ == kMaxRaisesPerSecond)
      debug_output("keep on top: another window keeps coming above; pausing for a second");
    return raises_ <= kMaxRaisesPerSecond;
  }

  void run() {
    pollfd fds[2] = {{xcb_get_file_descriptor(x_->get()), POLLIN, 0}, {wake_, POLLIN, 0}};
    bool check = true;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
      }
      while (xcb_generic_event_t* ev = xcb_poll_for_event(x_->get())) {
        switch (ev->response_type & 0x7f) {
          case XCB_CONFIGURE_NOTIFY:
          case XCB_MAP_NOTIFY:
          case XCB_REPARENT_NOTIFY:
          case XCB_CIRCULATE_NOTIFY:
            check = true;
            break;
          default:
            break;
        }
        std::free(ev);
      }
      if (xcb_connection_has_error(x_->get())) return;
      if (check) {
        restack();
        check = false;
        continue;  // our own raise reports back; look once more before sleeping
      }
      if (poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t v;
        if (read(wake_, &v, sizeof v) < 0) {
        }
        check = true;
      }
    }
  }

  static constexpr int kMaxRaisesPerSecond = 50;
  std::mutex mutex_;
  std::unique_ptr<x11::Connection> x_;
  std::vector<xcb_window_t> kept_;
  std::thread thread_;
  int wake_ = -1;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point window_start_;
  int raises_ = 0;
};

}  // namespace

bool keep_window_on_top(std::uint64_t window_id) {
  if (window_id == 0 || window_id > 0xffffffffu) return false;
  return TopKeeper::instance().add(static_cast<xcb_window_t>(window_id));
}

void release_window_from_top(std::uint64_t window_id) {
  if (window_id == 0 || window_id > 0xffffffffu) return;
  TopKeeper::instance().remove(static_cast<xcb_window_t>(window_id));
}

}  // namespace platform
