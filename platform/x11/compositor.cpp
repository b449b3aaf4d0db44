#include "platform/x11/compositor.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/thread.h"
#include "platform/x11/x11_connection.h"

namespace platform {
namespace {

bool ownerPresent(x11::Connection& x) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(x.screenNumber());
  xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(
      x.get(), xcb_get_selection_owner(x.get(), x.atom(name.c_str())), nullptr);
  const bool present = r && r->owner != XCB_WINDOW_NONE;
  std::free(r);
  return present;
}

}  // namespace

bool compositing_manager_running() {
  x11::Connection x;
  return x.ok() && ownerPresent(x);
}

// The selection's owner is asked twice a second: compositors do not announce
// themselves, and the cost is one round trip.
struct CompositorWatch::State {
  std::function<void(bool)> changed;
  std::atomic<bool> running{false};
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread thread;
  std::unique_ptr<x11::Connection> x;

  // A lost connection (the X server gone) ends the asking, not the thread: it ends
  // when the watch goes, which joins it.
  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping; })) {
      lock.unlock();
      const bool now = ownerPresent(*x);
      if (now != running.exchange(now) && changed) changed(now);
      lock.lock();
      if (xcb_connection_has_error(x->get())) wake.wait(lock, [this] { return stopping; });
    }
  }
};

CompositorWatch::CompositorWatch(std::function<void(bool)> changed) : state_(new State) {
  state_->changed = std::move(changed);
  state_->x = std::make_unique<x11::Connection>();
  if (!state_->x->ok()) return;
  state_->running = ownerPresent(*state_->x);
  state_->thread = platform::start_thread([s = state_.get()] { s->run(); });
}

CompositorWatch::~CompositorWatch() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
  if (state_->thread.joinable()) state_->thread.join();
}

bool CompositorWatch::running() const { return state_->running; }

}  // namespace platform
