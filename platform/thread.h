#pragma once
// Threads of the suite. Every thread the suite starts is started here, so that each
// gets an alternate signal stack of its own: a stack overflow on it still reaches the
// crash handler (platform/crash), which runs its signal handlers on that stack.
#include <functional>
#include <thread>
#include <utility>

namespace platform {

// Gives the calling thread its own alternate signal stack (freed when the thread
// ends). Idempotent per thread.
void crash_alt_stack_for_this_thread();

// std::thread(f, args...) whose body first gets an alternate signal stack.
template <typename F, typename... Args>
std::thread start_thread(F&& f, Args&&... args) {
  return std::thread(
      [](auto&& body, auto&&... values) {
        crash_alt_stack_for_this_thread();
        std::invoke(std::move(body), std::move(values)...);
      },
      std::forward<F>(f), std::forward<Args>(args)...);
}

}  // namespace platform
