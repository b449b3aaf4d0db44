#include "platform/crash/fault_guard.h"

#include <csetjmp>
#include <csignal>
#include <cstring>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS};

// The guarded call under way on this thread, if any.
thread_local sigjmp_buf* t_escape = nullptr;
// The actions the guard replaced while a call runs (one guarded call at a time:
// the engine's reads come from one thread).
struct sigaction g_previous[2];

void on_fault(int sig, siginfo_t*, void*) {
  if (sigjmp_buf* escape = t_escape) {
    t_escape = nullptr;
    siglongjmp(*escape, 1);
  }
  // Not ours: the previous action takes over, and the faulting instruction
  // raises the signal again when this handler returns.
  for (int i = 0; i < 2; ++i) {
    if (kSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
  }
}

// Kept apart so that nothing of the caller's frame lives across the jump.
bool run(void (*fn)(void*), void* arg) {
  sigjmp_buf escape;
  if (sigsetjmp(escape, 1) != 0) return false;  // (the signal mask is restored)
  // Cleared however the call ends, an exception included: a later fault on this
  // thread must never jump into this frame once it is gone.
  struct Clear {
    ~Clear() { t_escape = nullptr; }
  } clear;
  t_escape = &escape;
  fn(arg);
  return true;
}

}  // namespace

bool call_guarded(void (*fn)(void*), void* arg) {
  struct sigaction guard;
  std::memset(&guard, 0, sizeof guard);
  guard.sa_sigaction = on_fault;
  guard.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&guard.sa_mask);
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &guard, &g_previous[i]);
  struct Restore {
    ~Restore() {
      for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    }
  } restore;
  return run(fn, arg);
}

}  // namespace platform
