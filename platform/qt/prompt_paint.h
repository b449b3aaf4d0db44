#pragma once

namespace platform {

// Qt waits a while after a window asks to be repainted (the platform's update idle
// time, 5 ms by default) so that requests gather into one paint. Ink must show
// under the pen at once: after this call the program's windows paint as soon as
// the event loop has handled what is queued. An idle time already set in the
// environment (QT_QPA_UPDATE_IDLE_TIME) is left as it is. Call before the
// application object is made; the programs this process starts inherit it.
void paint_promptly();

}  // namespace platform
