#pragma once
// One xcb connection with the EWMH atoms and a few helpers shared by this folder's
// implementations. Not part of the library's interface.
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {
namespace x11 {

// The property (CARDINAL: the keeping program's process id) on every window a program
// of the suite keeps on top (keep_on_top.h); the desktop's window list reads it too.
inline constexpr char kKeptOnTopProperty[] = "_FOLIO_KEPT_ON_TOP";

class Connection {
 public:
  // Opens $DISPLAY; ok() tells whether it worked.
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ok() const { return ok_; }
  xcb_connection_t* get() const { return c_; }
  xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
  xcb_window_t root() const { return root_; }
  int screenNumber() const { return screen_number_; }

  xcb_atom_t atom(const char* name);
  // The window's attributes can be read.
  bool exists(xcb_window_t window);
  // 32-bit values of a property (any type); empty when missing.
  std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property);
  // A client message to the root window, as EWMH asks for requests to the manager.
  void sendRootMessage(xcb_window_t window, xcb_atom_t type, std::uint32_t d0,
                       std::uint32_t d1 = 0, std::uint32_t d2 = 0, std::uint32_t d3 = 0);
  // Waits until the server has handled everything sent so far.
  void sync();

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_ewmh_connection_t ewmh_{};
  bool ewmh_ok_ = false;
  bool ok_ = false;
  xcb_window_t root_ = 0;
  int screen_number_ = 0;
  std::map<std::string, xcb_atom_t> atoms_;
};

// The X input extension's event code (its major opcode) when the server speaks version
// 2.2 or later, whose raw events reach a root listener also while another client holds
// a grab; 0 without it.
std::uint8_t xinput22(xcb_connection_t* c);
// Selects the X input events `bits` (a mask of XCB_INPUT_XI_EVENT_MASK_*) of `device`
// (a device id, or all devices, or all masters) on `window`; false when refused.
bool selectXInput(xcb_connection_t* c, xcb_window_t window, std::uint16_t device, std::uint32_t bits);

}  // namespace x11
}  // namespace platform
