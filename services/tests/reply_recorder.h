#pragma once
// A message target that keeps a copy of each reply's text (the text is only lent for
// the duration of the call).
#include <mutex>
#include <string>
#include <vector>

#include "platform/msg/message_target.h"

struct Reply {
  bool sent = false;
  uint32_t msg = 0;
  platform::WParam wparam = 0;
  platform::LParam lparam = 0;
  std::string text;
};

class ReplyRecorder {
 public:
  ReplyRecorder() {
    target.set_handler([this](const platform::RecordingMessageTarget::Call& call) {
      Reply r{call.sent, call.msg, call.wparam, call.lparam, ""};
      if (call.sent && call.lparam) r.text = reinterpret_cast<const char*>(call.lparam);
      if (!call.sent && call.lparam) {  // a posted reply hands over a text object
        auto* owned = reinterpret_cast<std::string*>(call.lparam);
        r.text = *owned;
        delete owned;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      replies_.push_back(r);
      return platform::LResult(0);
    });
  }
  std::vector<Reply> wait(size_t count, int ms = 10000) {
    target.wait_for(count, ms);
    std::lock_guard<std::mutex> lock(mutex_);
    return replies_;
  }

  platform::RecordingMessageTarget target;

 private:
  std::mutex mutex_;
  std::vector<Reply> replies_;
};
