#include "apps/classbar/src/toolbar/app/classbar_main.h"

#if defined(__SANITIZE_ADDRESS__)
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Whether the page draws with Qt Quick's software renderer: QT_QUICK_BACKEND unset,
// empty or "software" (classbarMain). Read from the environment as the kernel handed
// it over: the sanitizer asks for its options before the C library has set its own up,
// and before its shadow memory exists, so nothing here is instrumented or allocates.
__attribute__((no_sanitize_address)) bool pageDrawsInSoftware() {
  static char env[1 << 16];
  const long fd = syscall(SYS_openat, AT_FDCWD, "/proc/self/environ", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  long size = 0;
  for (long n; size < long(sizeof env) - 1 && (n = syscall(SYS_read, fd, env + size, sizeof env - 1 - size)) > 0;)
    size += n;
  syscall(SYS_close, fd);
  static const char kName[] = "QT_QUICK_BACKEND=";
  static const char kSoftware[] = "software";
  for (long i = 0; i < size;) {
    long k = 0;
    while (kName[k] && env[i + k] == kName[k]) ++k;
    if (!kName[k]) {
      const char* value = env + i + k;
      long j = 0;
      while (kSoftware[j] && value[j] == kSoftware[j]) ++j;
      return !value[0] || (!kSoftware[j] && !value[j]);
    }
    while (i < size && env[i]) ++i;
    ++i;
  }
  return true;
}

}  // namespace

// Qt Quick's software scene graph keeps the strip's icons in textures it never frees
// (Qt's own, on the leak list). Debian's Qt has no frame pointers, so only full
// allocation stacks reach the Qt Quick frames the list names: the toolbar records them
// however it is started. ASAN_OPTIONS still adds to or overrides this.
//
// Not when QT_QUICK_BACKEND has the page drawn with OpenGL: Mesa's software driver
// compiles its shaders to machine code whose unwind tables it registers with the C++
// runtime, whose unwinder then allocates while it holds its own lock; a full stack
// taken in that allocation waits for the same lock, and the render thread, and the
// window it draws, stop for good.
extern "C" __attribute__((visibility("default"), used, no_sanitize_address)) const char* __asan_default_options() {
  return pageDrawsInSoftware() ? "fast_unwind_on_malloc=0" : "";
}
#endif

int main(int argc, char** argv) { return classbarMain(argc, argv); }
