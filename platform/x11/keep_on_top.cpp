#include "platform/x11/keep_on_top.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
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

  bool add(xcb_window_t w, xcb_window_t owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!startLocked()) return false;
    // Marked before it is shown again: the other programs' watchers know it at its map.
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    const std::uint32_t request =
        xcb_change_property(x_->get(), XCB_PROP_MODE_REPLACE, w, mark_, XCB_ATOM_CARDINAL, 32, 1, &pid).sequence;
    if (!bypassManager(w)) return false;
    if (std::find(kept_.begin(), kept_.end(), w) == kept_.end()) kept_.push_back(w);
    keptBy_[w] = request;
    if (owner && owner != w)
      owners_[w] = owner;
    else
      owners_.erase(w);
    wakeLocked();
    return true;
  }

  void remove(xcb_window_t w) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!forgetLocked(w)) return;
    // A window gone meanwhile answers with an error, which the watcher drops.
    xcb_delete_property(x_->get(), w, mark_);
    lowerBelowKept(w);
    xcb_flush(x_->get());
    // Events that came while this thread read its replies wait in the connection's queue,
    // where the watcher, waiting on the socket, would not see them until the next one.
    wakeLocked();
  }

  // False when it was not kept.
  bool forgetLocked(xcb_window_t w) {
    const auto it = std::find(kept_.begin(), kept_.end(), w);
    if (it == kept_.end()) return false;
    kept_.erase(it);
    keptBy_.erase(w);
    owners_.erase(w);
    dropShownLocked(w);
    return true;
  }

  void dropShownLocked(xcb_window_t w) {
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), [w](const Shown& s) { return s.window == w; }),
                 shown_.end());
  }

  // `w` hidden or gone: the windows put under it stop waiting for it.
  void stopWaitingOnLocked(xcb_window_t w) {
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), [w](const Shown& s) { return s.waiting && s.under == w; }),
                 shown_.end());
  }

  // Forgets `w`, found gone by the server at request `sequence` of this connection, when
  // that came after the request that kept it last: the server hands a destroyed window's
  // id on to the next window made, which may be kept here by then.
  void goneLocked(xcb_window_t w, std::uint32_t sequence) {
    const auto kept = keptBy_.find(w);
    if (kept != keptBy_.end() && static_cast<std::int32_t>(sequence - kept->second) >= 0) forgetLocked(w);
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
    mark_ = x_->atom(x11::kKeptOnTopProperty);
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

  // The root's children, bottom to top (empty when the server does not answer), as
  // the server had them at request `*asked` of this connection.
  std::vector<xcb_window_t> stackingOrder(std::uint32_t* asked = nullptr) {
    std::vector<xcb_window_t> order;
    const xcb_query_tree_cookie_t cookie = xcb_query_tree(x_->get(), x_->root());
    if (asked) *asked = cookie.sequence;
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(x_->get(), cookie, nullptr);
    if (r) {
      const xcb_window_t* children = xcb_query_tree_children(r);
      order.assign(children, children + xcb_query_tree_children_length(r));
    }
    std::free(r);
    return order;
  }

  bool viewable(xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
        x_->get(), xcb_get_window_attributes(x_->get(), w), nullptr);
    const bool ok = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return ok;
  }

  // A shown window let go goes under the suite's kept windows, as a top-most window
  // that stops being one goes under those that stay (the watchers would lift theirs
  // over it only at the next stacking change).
  void lowerBelowKept(xcb_window_t w) {
    if (!viewable(w)) return;
    const xcb_window_t f = topLevelOf(w);
    const std::vector<xcb_window_t> order = stackingOrder();
    const auto at = std::find(order.begin(), order.end(), f);
    if (at == order.end()) return;
    std::vector<xcb_get_property_cookie_t> marks;
    marks.reserve(order.size());
    for (xcb_window_t other : order)
      marks.push_back(xcb_get_property(x_->get(), 0, other, mark_, XCB_ATOM_CARDINAL, 0, 1));
    xcb_window_t lowest = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
      xcb_get_property_reply_t* r = xcb_get_property_reply(x_->get(), marks[i], nullptr);
      const bool kept = r && r->type == XCB_ATOM_CARDINAL;
      std::free(r);
      if (!lowest && kept && order[i] != f && viewable(order[i])) lowest = order[i];
    }
    if (!lowest || std::find(order.begin(), order.end(), lowest) > at) return;
    const std::uint32_t values[] = {lowest, XCB_STACK_MODE_BELOW};
    xcb_configure_window(x_->get(), f, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
  }

  // One of the suite's kept windows, this program's or another's.
  bool marked(xcb_window_t w) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        x_->get(), xcb_get_property(x_->get(), 0, w, mark_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool found = r && r->type == XCB_ATOM_CARDINAL;
    std::free(r);
    return found;
  }

  // The suite's kept windows share the top the way top-most windows do: the one shown
  // or raised last lies above the others, and none is lifted over another program's
  // kept window (which would lift itself back: two programs fighting for the top)
  // but its own owner. So a window kept here comes to the top when it is shown (just
  // under another program's kept window shown after it, and again once that program's
  // watcher has placed that one), and is lifted only over windows that are not kept by
  // the suite (just over the highest of them, keeping its place among the suite's
  // others) and over its owner; the windows kept here stay in the order they were kept
  // in (a full-screen drawing layer kept before its strip stays below it).
  void restack() {
    std::uint32_t orderAt = 0;
    std::vector<xcb_window_t> order = stackingOrder(&orderAt);
    // Every event the server sent before that answer is read by now: the maps in that
    // order are all known, in the server's order, however late they are read here.
    // Those it sent after it, read with them, wait for the next look: this order does not
    // show them yet (a window shown there may lie under one lifted after the answer).
    // A window put under another program's one waits until that one is placed.
    while (xcb_generic_event_t* ev = xcb_poll_for_queued_event(x_->get())) {
      handle(ev);
      std::free(ev);
    }
    std::vector<xcb_window_t> kept;
    std::vector<Shown> shown;
    std::map<xcb_window_t, xcb_window_t> owners;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      kept = kept_;
      owners = owners_;
      std::vector<Shown> later;
      for (const Shown& s : shown_)
        (!s.waiting && static_cast<std::int32_t>(s.seen - orderAt) < 0 ? shown : later).push_back(s);
      shown_.swap(later);
    }
    struct Frame {
      xcb_window_t frame;
      xcb_window_t owner;  // the owner's frame, 0 when none is shown
    };
    std::vector<Frame> frames;
    struct Raise {
      xcb_window_t frame;
      xcb_window_t under;  // as Shown::under
    };
    std::vector<Raise> raised;  // frames shown since the last look
    auto listed = [&frames](xcb_window_t f) {
      return std::any_of(frames.begin(), frames.end(), [f](const Frame& k) { return k.frame == f; });
    };
    for (xcb_window_t w : kept) {
      const xcb_get_window_attributes_cookie_t asked = xcb_get_window_attributes(x_->get(), w);
      xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(x_->get(), asked, nullptr);
      if (!a) {
        // Destroyed before its notice came, or not a child of the root, whose end the
        // root does not report.
        std::lock_guard<std::mutex> lock(mutex_);
        goneLocked(w, asked.sequence);
        continue;
      }
      const bool shownNow = a->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(a);
      if (!shownNow) continue;
      const xcb_window_t f = topLevelOf(w);
      if (!f || listed(f)) continue;
      const auto owner = owners.find(w);
      const xcb_window_t of = owner != owners.end() && viewable(owner->second) ? topLevelOf(owner->second) : 0;
      frames.push_back({f, of != f ? of : 0});
      for (const Shown& s : shown)
        if (s.window == w) raised.push_back({f, s.under});
      // Put under another program's kept window that its watcher has not placed yet (it
      // may lie under windows shown before this one until that watcher lifts it): it goes
      // under that window again once it has.
      std::lock_guard<std::mutex> lock(mutex_);
      for (const Shown& s : shown)
        if (s.window == w && s.under && !s.underPlaced) shown_.push_back({s.window, s.under, false, true, s.seen});
    }
    if (frames.empty()) return;
    auto at = [&order](xcb_window_t w) {
      return static_cast<std::size_t>(std::find(order.begin(), order.end(), w) - order.begin());
    };
    auto gone = [&](xcb_window_t f) { return at(f) == order.size(); };
    frames.erase(std::remove_if(frames.begin(), frames.end(), [&](const Frame& k) { return gone(k.frame); }),
                 frames.end());
    if (frames.empty()) return;
    std::vector<std::tuple<xcb_window_t, xcb_window_t, std::uint32_t>> moves;  // frame, sibling (0: none), mode
    auto move = [&](xcb_window_t f, xcb_window_t sibling, std::uint32_t mode) {
      order.erase(order.begin() + static_cast<std::ptrdiff_t>(at(f)));
      const std::size_t to = !sibling ? order.size() : at(sibling) + (mode == XCB_STACK_MODE_ABOVE ? 1 : 0);
      order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), f);
      moves.emplace_back(f, sibling, mode);
    };
    for (const Raise& r : raised) {
      if (gone(r.frame)) continue;
      if (!gone(r.under)) {
        if (at(r.frame) + 1 != at(r.under)) move(r.frame, r.under, XCB_STACK_MODE_BELOW);
      } else if (at(r.frame) + 1 < order.size()) {
        move(r.frame, 0, XCB_STACK_MODE_ABOVE);
      }
    }
    std::size_t lowest = order.size();
    for (const Frame& k : frames) lowest = std::min(lowest, at(k.frame));
    // The highest shown window above them that the suite does not keep.
    xcb_window_t anchor = 0;
    for (std::size_t i = order.size() - 1; i > lowest && !anchor; --i) {
      const xcb_window_t w = order[i];
      if (!listed(w) && viewable(w) && !marked(w)) anchor = w;
    }
    for (const Frame& k : frames) {
      if (k.owner && !gone(k.owner) && (!anchor || at(k.owner) > at(anchor))) anchor = k.owner;
      if (anchor && at(k.frame) < at(anchor)) move(k.frame, anchor, XCB_STACK_MODE_ABOVE);
      anchor = k.frame;
    }
    if (moves.empty() || !allowRaise()) return;
    std::lock_guard<std::mutex> lock(mutex_);  // none let go meanwhile
    for (const auto& [f, sibling, mode] : moves) {
      if (std::find(kept_.begin(), kept_.end(), f) == kept_.end()) continue;
      const std::uint32_t values[] = {sibling, mode};
      if (sibling)
        xcb_configure_window(x_->get(), f, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
      else
        toTop_.emplace_back(f, xcb_configure_window(x_->get(), f, XCB_CONFIG_WINDOW_STACK_MODE, values + 1)
                                   .sequence);
    }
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

  void handle(xcb_generic_event_t* ev) {
    // An event carries the number of the last request the server had from here: the
    // lifts up to that one were done before it.
    const auto done = [ev](const std::pair<xcb_window_t, std::uint32_t>& lift) {
      return static_cast<std::int32_t>(lift.second - ev->full_sequence) <= 0;
    };
    toTop_.erase(std::remove_if(toTop_.begin(), toTop_.end(), done), toTop_.end());
    switch (ev->response_type & 0x7f) {
      case XCB_MAP_NOTIFY: {
        const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t*>(ev)->window;
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::find(kept_.begin(), kept_.end(), w) != kept_.end()) {
          dropShownLocked(w);  // shown again: only the last time counts
          shown_.push_back({w, 0, false, false, ev->full_sequence});
        } else if ((!toTop_.empty() ||
                    std::any_of(shown_.begin(), shown_.end(), [](const Shown& s) { return !s.under; })) &&
                   marked(w)) {
          // Another program's kept window shown after those, or before the server lifted
          // one of these to the top: it stays above them.
          for (const auto& r : toTop_)
            if (std::none_of(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.window == r.first; }))
              shown_.push_back({r.first, 0, false, false, ev->full_sequence});
          for (Shown& s : shown_) {
            const auto owner = owners_.find(s.window);
            if (!s.under && (owner == owners_.end() || owner->second != w)) {  // never under its owner
              s.under = w;
              s.seen = ev->full_sequence;
            }
          }
        }
        check_ = true;
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        // Forgotten now: the server hands the id on to the next window made, maybe
        // another program's, before anything else would show this one gone.
        const xcb_window_t w = reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window;
        std::lock_guard<std::mutex> lock(mutex_);
        goneLocked(w, ev->full_sequence);
        stopWaitingOnLocked(w);
        break;
      }
      case XCB_UNMAP_NOTIFY: {
        std::lock_guard<std::mutex> lock(mutex_);
        stopWaitingOnLocked(reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->window);
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        // Placed, maybe by its watcher: the windows shown here before it go under it (again).
        const xcb_window_t w = reinterpret_cast<xcb_configure_notify_event_t*>(ev)->window;
        std::lock_guard<std::mutex> lock(mutex_);
        for (Shown& s : shown_)
          if (s.under == w) {
            s.underPlaced = true;
            s.waiting = false;
            s.seen = ev->full_sequence;
          }
        check_ = true;
        break;
      }
      case XCB_REPARENT_NOTIFY:
      case XCB_CIRCULATE_NOTIFY:
        check_ = true;
        break;
      default:
        break;
    }
  }

  void run() {
    pollfd fds[2] = {{xcb_get_file_descriptor(x_->get()), POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
      }
      while (xcb_generic_event_t* ev = xcb_poll_for_event(x_->get())) {
        handle(ev);
        std::free(ev);
      }
      if (xcb_connection_has_error(x_->get())) return;
      if (check_) {
        check_ = false;
        restack();
        continue;  // our own raise reports back; look once more before sleeping
      }
      if (poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t v;
        if (read(wake_, &v, sizeof v) < 0) {
        }
        check_ = true;
      }
    }
  }

  static constexpr int kMaxRaisesPerSecond = 50;
  std::mutex mutex_;
  std::unique_ptr<x11::Connection> x_;
  xcb_atom_t mark_ = XCB_ATOM_NONE;
  std::vector<xcb_window_t> kept_;
  std::map<xcb_window_t, std::uint32_t> keptBy_;  // kept window, the request that kept it last
  std::map<xcb_window_t, xcb_window_t> owners_;  // kept window, its owner
  struct Shown {
    xcb_window_t window;
    xcb_window_t under;  // another program's kept window shown after it, 0: none
    bool underPlaced;    // that one restacked since: placed by its watcher
    bool waiting;        // put under that one already, waits for it to be placed
    // The last request from here the server had when it sent the newest of the events
    // above: a stacking order asked for before it does not show them.
    std::uint32_t seen;
  };
  // Kept windows mapped since the last look, and those put under another program's
  // kept window that waits for its watcher to place it.
  std::vector<Shown> shown_;
  std::thread thread_;
  bool check_ = true;  // the watcher's: the stacking may have changed since its last look
  // The watcher's: kept windows it lifted to the top as shown, each with the request
  // that lifted them, until an event shows the server had that request.
  std::vector<std::pair<xcb_window_t, std::uint32_t>> toTop_;
  int wake_ = -1;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point window_start_;
  int raises_ = 0;
};

std::mutex g_recorder_mutex;
RecordingKeepOnTop* g_recorder = nullptr;

}  // namespace

RecordingKeepOnTop::RecordingKeepOnTop() {
  std::lock_guard<std::mutex> lock(g_recorder_mutex);
  g_recorder = this;
}

RecordingKeepOnTop::~RecordingKeepOnTop() {
  std::lock_guard<std::mutex> lock(g_recorder_mutex);
  if (g_recorder == this) g_recorder = nullptr;
}

bool RecordingKeepOnTop::active() {
  std::lock_guard<std::mutex> lock(g_recorder_mutex);
  return g_recorder != nullptr;
}

void RecordingKeepOnTop::record(const Call& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(call);
}

std::vector<RecordingKeepOnTop::Call> RecordingKeepOnTop::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

bool keep_window_on_top(std::uint64_t window_id, std::uint64_t owner_id) {
  if (window_id == 0 || window_id > 0xffffffffu || owner_id > 0xffffffffu) return false;
  {
    std::lock_guard<std::mutex> lock(g_recorder_mutex);
    if (g_recorder) {
      g_recorder->record({window_id, owner_id, true});
      return true;
    }
  }
  return TopKeeper::instance().add(static_cast<xcb_window_t>(window_id), static_cast<xcb_window_t>(owner_id));
}

void release_window_from_top(std::uint64_t window_id) {
  if (window_id == 0 || window_id > 0xffffffffu) return;
  {
    std::lock_guard<std::mutex> lock(g_recorder_mutex);
    if (g_recorder) {
      g_recorder->record({window_id, 0, false});
      return;
    }
  }
  TopKeeper::instance().remove(static_cast<xcb_window_t>(window_id));
}

}  // namespace platform
