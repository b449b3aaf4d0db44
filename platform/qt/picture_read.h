#pragma once
// Reading a picture file on a thread of its own, for a reader the program may stop:
// once nobody wants the picture any more (the window that asked for it goes, the
// program ends), the read gives up within some tens of milliseconds instead of
// decoding on for seconds, also while the file gives no data (a slow disk, a pipe).
#include <QImage>
#include <QString>
#include <atomic>

namespace platform {

// The picture in the file in the format its name's suffix says (by its content when
// the name has none), null when it cannot be read; or a null image soon after `stop`
// becomes true: at the next read from the file, and within 50 ms while the file has
// no data to give. A read that waits for its file holds up no other picture read.
QImage read_picture(const QString& path, const std::atomic<bool>& stop);

}  // namespace platform
