#pragma once
// Completion signal of one request, shared by the request and whoever waits for it,
// so that a waiter never touches the request object itself.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "common/http/cm_http.h"

class CHttpDone {
 public:
  void set() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
    m_cv.notify_all();
  }
  bool wait(uint32_t ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_done; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_done = false;
};
