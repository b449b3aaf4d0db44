#include "testsupport/stacking_watch.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

StackingWatch::StackingWatch() : c_(xcb_connect(nullptr, nullptr)) {
  if (xcb_connection_has_error(c_)) return;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c_, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c_);
  thread_ = std::thread([this] {
    pollfd fd = {xcb_get_file_descriptor(c_), POLLIN, 0};
    while (!stop_) {
      while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
        // An event carries the sequence number of the last request the server had
        // handled from this connection when it made the event.
        if ((ev->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY && ev->sequence == from_) {
          const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
          std::lock_guard<std::mutex> lock(mutex_);
          placed_.emplace_back(configure->window, configure->above_sibling);
          ++count_;
        }
        std::free(ev);
      }
      if (xcb_connection_has_error(c_)) return;
      poll(&fd, 1, 20);
    }
  });
}

StackingWatch::~StackingWatch() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  xcb_disconnect(c_);
}

void StackingWatch::start() {
  if (xcb_connection_has_error(c_)) return;
  // The events made after this request carry its number: only those count.
  const xcb_get_input_focus_cookie_t mark = xcb_get_input_focus(c_);
  from_ = static_cast<std::uint16_t>(mark.sequence);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    placed_.clear();
    count_ = 0;
  }
  std::free(xcb_get_input_focus_reply(c_, mark, nullptr));
}

bool StackingWatch::putAbove(std::uint32_t window, std::uint32_t sibling) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(placed_.begin(), placed_.end(), std::make_pair(window, sibling)) != placed_.end();
}

}  // namespace testsupport
