#include "platform/msg/message_target.h"

#include <chrono>

namespace platform {

LResult RecordingMessageTarget::send(uint32_t msg, WParam wparam, LParam lparam) {
  return record(true, msg, wparam, lparam);
}

void RecordingMessageTarget::post(uint32_t msg, WParam wparam, LParam lparam) {
  record(false, msg, wparam, lparam);
}

void RecordingMessageTarget::set_handler(Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<RecordingMessageTarget::Call> RecordingMessageTarget::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

bool RecordingMessageTarget::wait_for(size_t count, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return calls_.size() >= count; });
}

LResult RecordingMessageTarget::record(bool sent, uint32_t msg, WParam wparam, LParam lparam) {
  Call call;
  call.sent = sent;
  call.msg = msg;
  call.wparam = wparam;
  call.lparam = lparam;
  call.thread = std::this_thread::get_id();
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handler = handler_;
  }
  // The handler runs before the call is counted, so a test that waited for the call
  // also sees what the handler did (for example a copy of borrowed text).
  LResult result = handler ? handler(call) : 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
  }
  arrived_.notify_all();
  return result;
}

}  // namespace platform
