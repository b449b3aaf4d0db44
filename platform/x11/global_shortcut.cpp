#include "platform/x11/global_shortcut.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/debug_sink.h"
#include "platform/thread.h"

namespace platform {

// ---- chord text ----

namespace {

std::string lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

bool keysymOf(const std::string& name, std::uint32_t* keysym) {
  const std::string n = lower(name);
  if (n.size() == 1 && (std::isalnum(static_cast<unsigned char>(n[0])))) {
    *keysym = static_cast<unsigned char>(n[0]);
    return true;
  }
  if (n.size() >= 2 && n[0] == 'f' && std::all_of(n.begin() + 1, n.end(), ::isdigit)) {
    const int k = std::atoi(n.c_str() + 1);
    if (k < 1 || k > 24) return false;
    *keysym = 0xffbe + static_cast<std::uint32_t>(k - 1);
    return true;
  }
  static const struct {
    const char* name;
    std::uint32_t keysym;
  } kNamed[] = {{"space", 0x20},     {"escape", 0xff1b}, {"esc", 0xff1b},  {"tab", 0xff09},
                {"return", 0xff0d},  {"enter", 0xff0d},  {"delete", 0xffff}, {"home", 0xff50},
                {"end", 0xff57},     {"left", 0xff51},   {"up", 0xff52},    {"right", 0xff53},
                {"down", 0xff54},    {"pageup", 0xff55}, {"pagedown", 0xff56}};
  for (const auto& k : kNamed)
    if (n == k.name) {
      *keysym = k.keysym;
      return true;
    }
  return false;
}

}  // namespace

bool parse_shortcut_chord(const std::string& chord, std::uint16_t* modifiers,
                          std::uint32_t* keysym) {
  std::vector<std::string> parts;
  std::string part;
  for (char ch : chord) {
    if (ch == '+') {
      parts.push_back(part);
      part.clear();
    } else if (ch != ' ') {
      part += ch;
    }
  }
  parts.push_back(part);
  std::uint16_t mods = 0;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string m = lower(parts[i]);
    if (m == "super" || m == "win" || m == "meta")
      mods |= XCB_MOD_MASK_4;
    else if (m == "ctrl" || m == "control")
      mods |= XCB_MOD_MASK_CONTROL;
    else if (m == "alt")
      mods |= XCB_MOD_MASK_1;
    else if (m == "shift")
      mods |= XCB_MOD_MASK_SHIFT;
    else
      return false;
  }
  std::uint32_t sym = 0;
  if (!keysymOf(parts.back(), &sym)) return false;
  *modifiers = mods;
  *keysym = sym;
  return true;
}

// ---- press filter ----

bool ShortcutPressFilter::press(std::uint32_t time) {
  const bool repeat = down_ || (released_ && time == release_time_);
  down_ = true;
  released_ = false;
  return !repeat;
}

void ShortcutPressFilter::release(std::uint32_t time) {
  down_ = false;
  released_ = true;
  release_time_ = time;
}

// ---- fake ----

bool FakeGlobalShortcut::start(const std::string& chord, std::function<void()> activated) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::uint16_t mods;
  std::uint32_t sym;
  if (refuse_ || !parse_shortcut_chord(chord, &mods, &sym)) {
    debug_output("GlobalShortcut: cannot take " + chord);
    return false;
  }
  chord_ = chord;
  activated_ = std::move(activated);
  started_ = true;
  filter_ = ShortcutPressFilter();
  return true;
}

void FakeGlobalShortcut::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  started_ = false;
  activated_ = nullptr;
}

void FakeGlobalShortcut::deliver(bool act) {
  std::function<void()> f;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!act || !started_) return;
    f = activated_;
  }
  if (f) f();
}

void FakeGlobalShortcut::press() {
  bool act;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    act = filter_.press(++time_);
  }
  deliver(act);
}

void FakeGlobalShortcut::repeat() {
  bool act;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++time_;
    filter_.release(time_);
    act = filter_.press(time_);
  }
  deliver(act);
}

void FakeGlobalShortcut::release() {
  std::lock_guard<std::mutex> lock(mutex_);
  filter_.release(++time_);
}

void FakeGlobalShortcut::setRefuseGrab(bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuse_ = refuse;
}

bool FakeGlobalShortcut::started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

std::string FakeGlobalShortcut::chord() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return chord_;
}

// ---- X11 ----

namespace {

constexpr std::uint32_t kNumLockSym = 0xff7f;
constexpr std::uint32_t kSuperSym = 0xffeb;  // Super_L
constexpr std::uint32_t kAltSym = 0xffe9;    // Alt_L

// The modifier bit whose keys include `keysym`'s key; 0 when none does.
std::uint16_t modifierBitOf(xcb_connection_t* c, xcb_key_symbols_t* syms,
                            std::uint32_t keysym) {
  xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, keysym);
  if (!codes) return 0;
  std::uint16_t bit = 0;
  xcb_get_modifier_mapping_reply_t* r =
      xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
  if (r) {
    const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(r);
    const int per = r->keycodes_per_modifier;
    for (int m = 0; m < 8 && !bit; ++m)
      for (int k = 0; k < per && !bit; ++k)
        for (const xcb_keycode_t* p = codes; *p != XCB_NO_SYMBOL; ++p)
          if (map[m * per + k] == *p && *p != 0) bit = static_cast<std::uint16_t>(1u << m);
  }
  std::free(r);
  std::free(codes);
  return bit;
}

class X11GlobalShortcut : public GlobalShortcut {
 public:
  ~X11GlobalShortcut() override { stop(); }

  bool start(const std::string& chord, std::function<void()> activated) override {
    stop();
    std::uint16_t mods = 0;
    std::uint32_t sym = 0;
    if (!parse_shortcut_chord(chord, &mods, &sym)) {
      debug_output("GlobalShortcut: unreadable chord \"" + chord + "\"");
      return false;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
      debug_output("GlobalShortcut: no X display for " + chord);
      return false;
    }
    c_ = xcb_connect(display, &screen_);
    if (xcb_connection_has_error(c_)) {
      debug_output("GlobalShortcut: cannot open the X display for " + chord);
      close();
      return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen_ && it.rem; ++i) xcb_screen_next(&it);
    root_ = it.data->root;

    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c_);
    // The server's modifier map decides which bits Super and Alt set.
    if (mods & XCB_MOD_MASK_4) {
      const std::uint16_t super = modifierBitOf(c_, syms, kSuperSym);
      if (super) mods = static_cast<std::uint16_t>((mods & ~XCB_MOD_MASK_4) | super);
    }
    if (mods & XCB_MOD_MASK_1) {
      const std::uint16_t alt = modifierBitOf(c_, syms, kAltSym);
      if (alt) mods = static_cast<std::uint16_t>((mods & ~XCB_MOD_MASK_1) | alt);
    }
    std::uint16_t numlock = modifierBitOf(c_, syms, kNumLockSym);
    if (!numlock) numlock = XCB_MOD_MASK_2;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, sym);
    keycodes_.clear();
    for (const xcb_keycode_t* p = codes; p && *p != XCB_NO_SYMBOL; ++p) keycodes_.push_back(*p);
    std::free(codes);
    xcb_key_symbols_free(syms);
    if (keycodes_.empty()) {
      debug_output("GlobalShortcut: no key for " + chord);
      close();
      return false;
    }

    const std::uint16_t extras[] = {0, XCB_MOD_MASK_LOCK, numlock,
                                    static_cast<std::uint16_t>(numlock | XCB_MOD_MASK_LOCK)};
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t code : keycodes_)
      for (std::uint16_t extra : extras)
        cookies.push_back(xcb_grab_key_checked(c_, 1, root_,
                                               static_cast<std::uint16_t>(mods | extra), code,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (auto cookie : cookies) {
      xcb_generic_error_t* e = xcb_request_check(c_, cookie);
      if (e) refused = true;
      std::free(e);
    }
    if (refused) {
      debug_output("GlobalShortcut: the X server refused the grab of " + chord +
                   " (another program holds it)");
      close();
      return false;
    }

    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
      close();
      return false;
    }
    activated_ = std::move(activated);
    stopping_ = false;
    thread_ = platform::start_thread([this] { run(); });
    return true;
  }

  void stop() override {
    if (thread_.joinable()) {
      stopping_ = true;
      const std::uint64_t one = 1;
      if (write(wake_, &one, sizeof one) < 0) {
        // the flag alone ends the loop at its next event
      }
      // From `activated` itself: the loop ends when it returns; a later stop() or
      // the destructor joins it.
      if (thread_.get_id() == std::this_thread::get_id()) return;
      thread_.join();
    }
    close();
  }

 private:
  void close() {
    if (c_) xcb_disconnect(c_);  // the server drops the grabs with the connection
    c_ = nullptr;
    if (wake_ >= 0) ::close(wake_);
    wake_ = -1;
  }

  bool ours(xcb_keycode_t code) const {
    return std::find(keycodes_.begin(), keycodes_.end(), code) != keycodes_.end();
  }

  void run() {
    ShortcutPressFilter filter;
    pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wake_, POLLIN, 0}};
    while (!stopping_) {
      xcb_generic_event_t* ev;
      while ((ev = xcb_poll_for_event(c_)) != nullptr) {
        const std::uint8_t type = ev->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
          auto* k = reinterpret_cast<xcb_key_press_event_t*>(ev);
          if (ours(k->detail) && filter.press(k->time) && !stopping_ && activated_) activated_();
        } else if (type == XCB_KEY_RELEASE) {
          auto* k = reinterpret_cast<xcb_key_release_event_t*>(ev);
          if (ours(k->detail)) filter.release(k->time);
        }
        std::free(ev);
      }
      if (xcb_connection_has_error(c_)) {
        debug_output("GlobalShortcut: the X connection was lost");
        return;
      }
      if (stopping_) return;
      poll(fds, 2, -1);
    }
  }

  xcb_connection_t* c_ = nullptr;
  int screen_ = 0;
  xcb_window_t root_ = 0;
  int wake_ = -1;
  std::vector<xcb_keycode_t> keycodes_;
  std::function<void()> activated_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<GlobalShortcut> make_x11_global_shortcut() {
  return std::make_unique<X11GlobalShortcut>();
}

}  // namespace platform
