// A stand-in for the system's OpenGL driver as the leak check meets it: a library
// named like one (<name>_dri.so), loaded and closed again by the program, which keeps
// a heap block from its own data and never frees it. Once it is unmapped nothing
// points at the block any more.
#include <cstdlib>

extern "C" {

__attribute__((visibility("default"))) void* standInDriverBlock = nullptr;

__attribute__((visibility("default"))) void standInDriverStart() { standInDriverBlock = std::malloc(96); }

}  // extern "C"
