#pragma once
// The overlay library's eight C functions as a host that loads it with dlopen sees
// them.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

namespace slidehud {

struct OverlayApi {
  void (*init)(int) = nullptr;
  void (*createWindows)(int) = nullptr;
  uintptr_t (*getWindowHWND)(unsigned) = nullptr;
  void (*showAllWindows)() = nullptr;
  void (*hideAllWindows)() = nullptr;
  void (*deleteAllWindows)() = nullptr;
  void (*uninit)() = nullptr;
  int (*exec)() = nullptr;
};

namespace detail {
template <typename F>
bool resolve(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  if (!out) std::fprintf(stderr, "slidehud: %s not found in the library\n", name);
  return out != nullptr;
}
}  // namespace detail

// Resolves all eight from a library dlopen returned; false (named on standard error)
// when one is missing.
inline bool resolveOverlayApi(void* library, OverlayApi& api) {
  using detail::resolve;
  return resolve(library, "init", api.init) & resolve(library, "createWindows", api.createWindows) &
         resolve(library, "getWindowHWND", api.getWindowHWND) &
         resolve(library, "showAllWindows", api.showAllWindows) &
         resolve(library, "hideAllWindows", api.hideAllWindows) &
         resolve(library, "deleteAllWindows", api.deleteAllWindows) & resolve(library, "uninit", api.uninit) &
         resolve(library, "exec", api.exec);
}

}  // namespace slidehud
