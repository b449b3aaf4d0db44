#pragma once
// Runs a call into code the process does not trust (a library that may touch
// memory it must not) so that an access violation inside it ends that call
// instead of the process: a SIGSEGV or SIGBUS raised on the calling thread
// while the call runs jumps back out of it. Any other signal, and a fault on
// another thread, reaches whatever handler was installed before (the crash
// handler, or the default action).
//
// What the faulting call left half done (its locks, its memory) stays as it
// is: the caller reports the failure and carries on as best it can.
namespace platform {

// Calls `fn(arg)`. False when it ended in an access violation. An exception
// leaves through it with the guard taken down.
bool call_guarded(void (*fn)(void*), void* arg);

// The same for any callable.
template <typename F>
bool call_guarded(F& f) {
  return call_guarded([](void* p) { (*static_cast<F*>(p))(); }, &f);
}

}  // namespace platform
