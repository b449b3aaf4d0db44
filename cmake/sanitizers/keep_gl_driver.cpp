// Linked into every program of an address-sanitizer build, and only there
// (cmake/suite.cmake, suite_sanitizer_finish).
//
// On X, Qt's GLX integration loads the system's OpenGL driver (Mesa's <name>_dri.so)
// when it picks a window's visual, and Mesa closes the driver again when the display
// closes, before the leak check runs at the process's end. Blocks the driver still
// holds from its own data then have nothing pointing at them and are reported as
// leaks, with a stack into a module that is no longer there, which no suppression can
// name. So a driver is never unmapped here: the leak check sees its data, and what it
// holds is reachable, as it would be had the process ended with the display open.
// Nothing is suppressed; a leak of our own code is still reported.
//
// The program's own dlclose comes before the C library's (and the sanitizer's) in the
// lookup of every library it loads, Mesa's among them; it is exported from the
// program for that (-Wl,--export-dynamic-symbol=dlclose).
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

bool isGlDriver(const char* path) {
  static constexpr char kSuffix[] = "_dri.so";
  const size_t length = std::strlen(path), suffix = sizeof kSuffix - 1;
  return length > suffix && std::strcmp(path + length - suffix, kSuffix) == 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int dlclose(void* handle) {
  using Close = int (*)(void*);
  static const Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && isGlDriver(map->l_name)) {
    // Marked to stay loaded to the end; the extra reference is given back at once.
    if (void* kept = dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) next(kept);
  }
  return next(handle);
}
