#pragma once
// What the screen shows: the pixels of the root window of $DISPLAY (with a compositor,
// its composed picture).
#include <cstdint>
#include <functional>

namespace platform {

// Reads the whole root window as 32-bit pixels 0xffRRGGBB into the memory `into` gives
// for its size (`stride` bytes a row; nullptr: nothing is read). The pixels come in
// stripes of a few rows, so that neither the server nor this process makes a buffer
// of the screen's size (on a virtual machine, faulting in 8 MB page by page takes
// some 100 ms). False without a display, when its pixels are not 32-bit words of
// 24-bit colour in this machine's byte order, or when a stripe could not be read.
bool read_root_pixels(const std::function<std::uint8_t*(int width, int height, int* stride)>& into);

namespace x11 {
class Connection;
}
// The same through a connection opened already. Opening one is not safe beside another
// thread opening one (the X authority's file name is built in a buffer libXau shares),
// so a thread that reads the screen beside the start of a GUI takes a connection
// opened before that start.
bool read_root_pixels(x11::Connection& x, const std::function<std::uint8_t*(int width, int height, int* stride)>& into);

}  // namespace platform
