#pragma once

namespace platform {

// Keeps OpenGL out of the process. On X11, Qt gives every widget window a GL-capable
// visual as soon as its GL support is loaded (so that a GL child could be added
// later), and choosing that visual loads the system's GL driver; on a machine
// without a GPU that is Mesa's software GL with its compiler, some 50 MiB resident.
// After this call Qt loads no GL support: widget windows and Qt Quick's software
// renderer draw as before, an OpenGL context cannot be made. A choice already set in
// the environment (QT_XCB_GL_INTEGRATION) is left as it is.
//
// Call before the application object is made. The programs this process starts do
// not inherit it.
void draw_without_gl();

}  // namespace platform
