#pragma once
// Large images (a picture of a whole screen) whose pixels lie in memory the
// kernel may back with 2 MiB pages: the first write into 8 MiB then takes a
// few page faults instead of two thousand, which on a virtual machine is the
// difference between about 1 ms and over 20 ms.
#include <QImage>
#include <QSize>

namespace platform {

// A new image of `size` (uninitialised pixels); an ordinary one where the
// memory cannot be had that way. Its memory goes back to the system with it.
QImage large_image(QSize size, QImage::Format format);

// Has the allocator keep freed blocks of a screen's size (up to 16 MiB each,
// up to 32 MiB free at the top of the heap) for the next ones, instead of
// handing them back to the system and faulting the next one in page by page:
// Qt's graphics view makes its whole-screen background picture anew at every
// page switch. Memory is still handed back by an explicit `malloc_trim` (the
// board's after a clear). Called once, first thing in `main`.
void keep_large_blocks();

}  // namespace platform
