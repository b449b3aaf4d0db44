#include "platform/debug_sink.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
std::function<void(const std::string&)> g_sink;
std::atomic<bool> g_hasSink{false};

bool envEnabled() {
  static const bool enabled = std::getenv("FOLIO_DEBUG_OUTPUT") != nullptr;
  return enabled;
}
}  // namespace

bool debug_output_enabled() { return g_hasSink.load(std::memory_order_relaxed) || envEnabled(); }

void debug_output(const std::string& text) {
  if (!debug_output_enabled()) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_sink) {
    g_sink(text);
    return;
  }
  if (envEnabled()) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
  }
}

void set_debug_sink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_hasSink.store(static_cast<bool>(sink));
  g_sink = std::move(sink);
}

}  // namespace platform
