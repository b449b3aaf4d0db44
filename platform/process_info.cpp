#include "platform/process_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

int current_pid() { return static_cast<int>(getpid()); }

uint32_t current_tid() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

bool debugger_attached() {
  FILE* f = std::fopen("/proc/self/status", "re");
  if (!f) return false;
  char line[256];
  bool attached = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      attached = std::atoi(line + 10) != 0;
      break;
    }
  }
  std::fclose(f);
  return attached;
}

void release_free_memory() { malloc_trim(0); }

}  // namespace platform
