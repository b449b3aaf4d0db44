#include "platform/thread.h"

#include <signal.h>
#include <sys/mman.h>

#include <cstring>

namespace platform {
namespace {

// The thread's alternate signal stack, given back when the thread ends.
struct AltStack {
  void* memory = nullptr;
  size_t size = 0;
  ~AltStack() {
    if (!memory) return;
    stack_t ss;
    std::memset(&ss, 0, sizeof(ss));
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
    munmap(memory, size);
  }
};
thread_local AltStack t_alt_stack;

}  // namespace

void crash_alt_stack_for_this_thread() {
  if (t_alt_stack.memory) return;
  size_t size = 64 * 1024;
  if (static_cast<size_t>(SIGSTKSZ) > size) size = SIGSTKSZ;
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t ss;
  std::memset(&ss, 0, sizeof(ss));
  ss.ss_sp = memory;
  ss.ss_size = size;
  if (sigaltstack(&ss, nullptr) != 0) {
    munmap(memory, size);
    return;
  }
  t_alt_stack.memory = memory;
  t_alt_stack.size = size;
}

}  // namespace platform
