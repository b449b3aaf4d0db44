#include "platform/x11/pen_watch.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/x11/x11_connection.h"

namespace platform {

bool is_tablet_device(const std::string& deviceName, bool absX, bool absY, bool absPressure) {
  std::string name = deviceName;
  for (char& ch : name) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  const auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
  const bool axes = absX && absY && absPressure;
  if (has("eraser")) return true;
  if (has("cursor")) return !(has("cursor controls") && has("trackball"));
  if (has("wacom") && has("finger touch")) return false;
  if ((has("pen") || has("stylus")) && axes) return true;
  if (has("wacom") && axes && !has("touch")) return true;
  if (has("aiptek")) return true;
  if (has("waltop") && has("tablet")) return true;
  if (has("uc-logic") && axes) return true;
  return has("ugee");
}

namespace {

class X11PenWatch : public PenWatch {
 public:
  bool open() {
    if (!x_.ok()) return false;
    opcode_ = x11::xinput22(x_.get());
    if (!opcode_) return false;
    absX_ = x_.atom("Abs X");
    absY_ = x_.atom("Abs Y");
    absPressure_ = x_.atom("Abs Pressure");
    // Devices coming and going, for every device.
    if (!select(XCB_INPUT_DEVICE_ALL, XCB_INPUT_XI_EVENT_MASK_HIERARCHY)) return false;
    findTablets();
    return true;
  }

  Heard heard() override {
    if (xcb_connection_has_error(x_.get())) return heard_;
    // A round trip: every event the server made before it is then in the queue.
    std::free(xcb_get_input_focus_reply(x_.get(), xcb_get_input_focus(x_.get()), nullptr));
    readPending();
    return heard_;
  }

  int descriptor() const override { return xcb_get_file_descriptor(x_.get()); }

  void readPending() override {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) {
      take(event);
      std::free(event);
    }
  }

 private:
  bool select(xcb_input_device_id_t device, std::uint32_t bits) {
    return x11::selectXInput(x_.get(), x_.root(), device, bits);
  }

  // The tablet devices among the slave pointers, each one's raw events selected.
  void findTablets() {
    std::set<int> tablets;
    xcb_input_xi_query_device_reply_t* reply =
        xcb_input_xi_query_device_reply(x_.get(), xcb_input_xi_query_device(x_.get(), XCB_INPUT_DEVICE_ALL), nullptr);
    if (reply) {
      for (auto it = xcb_input_xi_query_device_infos_iterator(reply); it.rem; xcb_input_xi_device_info_next(&it)) {
        const xcb_input_xi_device_info_t* info = it.data;
        if (info->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER) continue;
        bool absX = false, absY = false, absPressure = false;
        for (auto cls = xcb_input_xi_device_info_classes_iterator(info); cls.rem; xcb_input_device_class_next(&cls)) {
          if (cls.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR) continue;
          const auto* valuator = reinterpret_cast<const xcb_input_valuator_class_t*>(cls.data);
          absX = absX || (absX_ && valuator->label == absX_);
          absY = absY || (absY_ && valuator->label == absY_);
          absPressure = absPressure || (absPressure_ && valuator->label == absPressure_);
        }
        const std::string name(xcb_input_xi_device_info_name(info), xcb_input_xi_device_info_name_length(info));
        if (is_tablet_device(name, absX, absY, absPressure)) tablets.insert(info->deviceid);
      }
      std::free(reply);
    }
    for (int id : tablets) {
      if (!tablets_.count(id))
        select(static_cast<xcb_input_device_id_t>(id), XCB_INPUT_XI_EVENT_MASK_RAW_MOTION |
                                                           XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                                           XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE);
    }
    // (A device that went takes its tip with it.)
    for (auto it = tipsDown_.begin(); it != tipsDown_.end();) it = tablets.count(*it) ? std::next(it) : tipsDown_.erase(it);
    tablets_ = std::move(tablets);
    heard_.tipDown = !tipsDown_.empty();
  }

  void take(const xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (ge->extension != opcode_) return;
    switch (ge->event_type) {
      case XCB_INPUT_HIERARCHY: {
        const auto* h = reinterpret_cast<const xcb_input_hierarchy_event_t*>(event);
        if (h->flags & (XCB_INPUT_HIERARCHY_MASK_SLAVE_ADDED | XCB_INPUT_HIERARCHY_MASK_SLAVE_REMOVED)) findTablets();
        return;
      }
      case XCB_INPUT_RAW_MOTION:
      case XCB_INPUT_RAW_BUTTON_PRESS:
      case XCB_INPUT_RAW_BUTTON_RELEASE: {
        // (The three share their head: a motion's detail is 0.)
        const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
        if (!tablets_.count(raw->sourceid)) return;
        heard_.lastMs = heardAt(raw->time);
        if (raw->detail == 1 && ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) tipsDown_.insert(raw->sourceid);
        if (raw->detail == 1 && ge->event_type == XCB_INPUT_RAW_BUTTON_RELEASE) tipsDown_.erase(raw->sourceid);
        heard_.tipDown = !tipsDown_.empty();
        return;
      }
      default: return;
    }
  }

  // When the server made an event of its time `serverMs`, on this process's clock: the
  // server counts milliseconds on the same machine, so the two differ by a constant,
  // which the quickest read so far tells best (a read that comes late, after the
  // caller was held up, does not make the pen heard later than it was).
  int64_t heardAt(std::uint32_t serverMs) {
    // (The server's 32-bit count wraps after 49 days.)
    if (serverMs < lastServerMs_ && lastServerMs_ - serverMs > 0x80000000u) serverEpoch_ += int64_t{1} << 32;
    lastServerMs_ = serverMs;
    const int64_t server = serverEpoch_ + serverMs;
    const int64_t offset = monotonic_ms() - server;
    if (!offsetKnown_ || offset < offset_) offset_ = offset;
    offsetKnown_ = true;
    return server + offset_;
  }

  x11::Connection x_;
  std::uint32_t lastServerMs_ = 0;
  int64_t serverEpoch_ = 0;
  int64_t offset_ = 0;
  bool offsetKnown_ = false;
  std::uint8_t opcode_ = 0;
  xcb_atom_t absX_ = 0, absY_ = 0, absPressure_ = 0;
  std::set<int> tablets_;
  std::set<int> tipsDown_;
  Heard heard_;
};

}  // namespace

std::unique_ptr<PenWatch> watch_pen() {
  auto watch = std::make_unique<X11PenWatch>();
  if (!watch->open()) return nullptr;
  return watch;
}

}  // namespace platform
