#include "platform/x11/compositor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xfixes.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/debug_sink.h"
#include "platform/thread.h"
#include "platform/x11/x11_connection.h"

namespace platform {
namespace {

xcb_atom_t selectionAtom(x11::Connection& x) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(x.screenNumber());
  return x.atom(name.c_str());
}

bool ownerPresent(x11::Connection& x, xcb_atom_t selection) {
  xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(
      x.get(), xcb_get_selection_owner(x.get(), selection), nullptr);
  const bool present = r && r->owner != XCB_WINDOW_NONE;
  std::free(r);
  return present;
}

// Asks the server to tell this connection of every change of the selection's owner
// (a new owner, the owner's window destroyed, its client gone). False without XFixes.
bool selectOwnerNotices(x11::Connection& x, xcb_atom_t selection) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x.get(), &xcb_xfixes_id);
  if (!ext || !ext->present) return false;
  xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
      x.get(), xcb_xfixes_query_version(x.get(), XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
      nullptr);
  if (!version) return false;
  std::free(version);
  xcb_generic_error_t* error = xcb_request_check(
      x.get(), xcb_xfixes_select_selection_input_checked(
                   x.get(), x.root(), selection,
                   XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                       XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                       XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE));
  std::free(error);
  return error == nullptr;
}

}  // namespace

bool compositing_manager_running() {
  x11::Connection x;
  return x.ok() && ownerPresent(x, selectionAtom(x));
}

// The compositor owns the selection while it runs; XFixes tells of each change of
// its owner as it happens, so the watch waits on its connection and an eventfd that
// ends it.
struct CompositorWatch::State {
  std::function<void(bool)> changed;
  std::atomic<bool> running{false};
  std::atomic<bool> stopping{false};
  int wake = -1;
  std::thread thread;
  std::unique_ptr<x11::Connection> x;
  xcb_atom_t selection = XCB_ATOM_NONE;
  std::uint8_t noticeType = 0;  // the XFixes selection notify event's response type

  // A lost connection (the X server gone) ends the watching; the state stays as last seen.
  void run() {
    pollfd fds[2] = {{xcb_get_file_descriptor(x->get()), POLLIN, 0}, {wake, POLLIN, 0}};
    while (!stopping) {
      bool notice = false;
      while (xcb_generic_event_t* event = xcb_poll_for_event(x->get())) {
        if ((event->response_type & 0x7f) == noticeType) notice = true;
        std::free(event);
      }
      if (xcb_connection_has_error(x->get())) {
        debug_output("CompositorWatch: the X connection was lost");
        return;
      }
      // The owner is asked rather than read from the notice: a burst of notices ends
      // in the state the server has now.
      if (notice) {
        const bool now = ownerPresent(*x, selection);
        if (now != running.exchange(now) && changed && !stopping) changed(now);
        continue;  // the reply may have brought more events into the queue
      }
      poll(fds, 2, -1);
    }
  }
};

CompositorWatch::CompositorWatch(std::function<void(bool)> changed) : state_(new State) {
  state_->changed = std::move(changed);
  state_->x = std::make_unique<x11::Connection>();
  if (!state_->x->ok()) return;
  state_->selection = selectionAtom(*state_->x);
  // Notices first, then the state: a change between the two is not missed.
  const bool notices = selectOwnerNotices(*state_->x, state_->selection);
  state_->running = ownerPresent(*state_->x, state_->selection);
  if (!notices) {
    debug_output("CompositorWatch: the X server has no XFixes; the compositor's coming and "
                 "going is not followed");
    return;
  }
  state_->noticeType = xcb_get_extension_data(state_->x->get(), &xcb_xfixes_id)->first_event +
                       XCB_XFIXES_SELECTION_NOTIFY;
  state_->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (state_->wake < 0) return;
  state_->thread = platform::start_thread([s = state_.get()] { s->run(); });
}

CompositorWatch::~CompositorWatch() {
  state_->stopping = true;
  if (state_->wake >= 0) {
    const std::uint64_t one = 1;
    if (write(state_->wake, &one, sizeof one) < 0) {
      // a full counter already wakes the thread
    }
  }
  if (state_->thread.joinable()) state_->thread.join();
  if (state_->wake >= 0) close(state_->wake);
}

bool CompositorWatch::running() const { return state_->running; }

}  // namespace platform
