#include "testsupport/stacking_watch.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>

namespace testsupport {
namespace {

// `order` (bottom first) with `window` just above `sibling`, or at the bottom without one.
std::vector<std::uint32_t> placedAbove(std::vector<std::uint32_t> order, std::uint32_t window,
                                       std::uint32_t sibling) {
  order.erase(std::remove(order.begin(), order.end(), window), order.end());
  const auto under = std::find(order.begin(), order.end(), sibling);
  order.insert(under == order.end() ? order.begin() : under + 1, window);
  return order;
}

}  // namespace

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
          if (!orders_.empty())
            orders_.push_back(placedAbove(orders_.back(), configure->window, configure->above_sibling));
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
  // The events made after this request carry its number: only those count, and they
  // change the order its reply gives.
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  const xcb_query_tree_cookie_t mark = xcb_query_tree(c_, root);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    from_ = static_cast<std::uint16_t>(mark.sequence);
    placed_.clear();
    orders_.clear();
    count_ = 0;
  }
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, mark, nullptr);
  std::vector<std::uint32_t> order;
  if (tree) {
    const xcb_window_t* children = xcb_query_tree_children(tree);
    order.assign(children, children + xcb_query_tree_children_length(tree));
  }
  std::free(tree);
  std::lock_guard<std::mutex> lock(mutex_);
  // The changes the thread took before the reply came change the order it gives.
  orders_.push_back(order);
  for (const auto& placed : placed_) orders_.push_back(placedAbove(orders_.back(), placed.first, placed.second));
}

bool StackingWatch::putAbove(std::uint32_t window, std::uint32_t sibling) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(placed_.begin(), placed_.end(), std::make_pair(window, sibling)) != placed_.end();
}

std::vector<std::uint32_t> StackingWatch::highestOf(const std::vector<std::uint32_t>& windows) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::uint32_t> out;
  for (const std::vector<std::uint32_t>& order : orders_) {
    std::uint32_t highest = 0;
    for (const std::uint32_t w : order)
      if (std::find(windows.begin(), windows.end(), w) != windows.end()) highest = w;
    if (out.empty() || out.back() != highest) out.push_back(highest);
  }
  return out;
}

}  // namespace testsupport
