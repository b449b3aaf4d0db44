#include "apps/classbar/src/toolbar/app/classbar_main.h"

#if defined(__SANITIZE_ADDRESS__)
// Qt Quick's software scene graph keeps the strip's icons in textures it never frees
// (Qt's own, on the leak list). Debian's Qt has no frame pointers, so only full
// allocation stacks reach the Qt Quick frames the list names: the toolbar records them
// however it is started. ASAN_OPTIONS still adds to or overrides this.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
#endif

int main(int argc, char** argv) { return classbarMain(argc, argv); }
