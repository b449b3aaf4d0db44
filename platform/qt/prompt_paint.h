#pragma once

namespace platform {

// Qt waits a while after a window asks to be repainted (the platform's update idle
// time, 5 ms by default) so that requests gather into one paint. Ink must show
// under the pen at once: after this call the program's windows paint as soon as
// the event loop has handled what is queued. An idle time already set in the
// environment (QT_QPA_UPDATE_IDLE_TIME) is left as it is.
//
// It also has Qt hand painted pixels to the X server through its connection
// rather than through shared memory (QT_XCB_NO_MITSHM). With shared memory, Qt
// waits for a round trip to the server before it paints again over pixels whose
// transfer it cannot know finished, which the pen does at every motion; through
// the connection a pen motion's few pixels cost less, and only paints of a whole
// screen cost more (about 2 ms more at 1920 x 1080). SUITE_X_SHM=1 in the
// environment keeps shared memory.
//
// Call before the application object is made. The programs this process starts
// inherit the idle time, not the way of sending pixels (a program that paints
// whole screens at every frame, like the focus tool, keeps shared memory).
void paint_promptly();

}  // namespace platform
