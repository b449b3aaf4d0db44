#include "apps/spotlight/src/spotlight/mq/order_decoder.h"

#include <climits>

#include "apps/spotlight/src/spotlight/focus_messages.h"
#include "common/json/cm_json.h"
#include "proto/kbusMsg.pb.h"

namespace spotlight {
namespace {

using cmjson::Fields;
using cmjson::Need;

// Words of a type are short; longer ones are nobody's.
constexpr size_t kWordMax = 64;
constexpr size_t kModulesMax = 64;

void toolbarOrder(Fields& f, DecodedMessage& out) {
  out.directive = f.text("order", kWordMax);
  const std::string& order = out.directive;
  if (order == "setLoginState") {
    const int login = f.integer("isLogin", INT_MIN, INT_MAX, Need::Optional, 0, true);
    out.orders.push_back({kMsgLoginState, login == 1 ? 1u : 0u});
  } else if (order == "showSpotlightWnd") {
    const int ebook = f.integer("isEbook", 0, INT_MAX, Need::Optional, 0, true);
    out.orders.push_back({kMsgShow, static_cast<uintptr_t>(ebook)});
  } else if (order == "hideSpotlightWnd") {
    out.orders.push_back({kMsgHide, 0});
  } else if (order == "hideInteract") {
    out.orders.push_back({kMsgInteractEntrance, 0});
  } else if (order == "setInteractBtnEnable") {
    const int enable = f.integer("enable", 0, INT_MAX, Need::Optional, 0, true);
    out.orders.push_back({kMsgClassState, static_cast<uintptr_t>(enable)});
  }
  // "displayChange", "checkFirstUsed" and any other order change nothing here.
}

void pollboxOrder(Fields& f, DecodedMessage& out) {
  out.directive = f.text("directives", kWordMax);
  if (out.directive != "moduleEntranceControl") return;
  const Json::Value& arg = f.at("arg");
  if (!arg.isNull() && !arg.isObject()) f.fail("arg", "is not an object");
  bool draft = false, share = false, discuss = false;
  for (const std::string& name : f.texts("arg.toolbarShowModule", kModulesMax, kWordMax)) {
    draft = draft || name == "draftBox";
    share = share || name == "sharePic";
    discuss = discuss || name == "discuss";
  }
  out.orders.push_back({kMsgDraftEntrance, draft ? 1u : 0u});
  out.orders.push_back({kMsgShareEntrance, share ? 1u : 0u});
  out.orders.push_back({kMsgDiscussEntrance, discuss ? 1u : 0u});
}

void ebookOrder(Fields& f, DecodedMessage& out) {
  out.directive = f.text("directives", kWordMax);
  // "FocusZoomIn" is the tool's own word coming back: nothing to do.
  if (out.directive == "FocusExit") out.orders.push_back({kMsgExit, 0});
}

}  // namespace

DecodedMessage decodeBusinessMsg(const std::string& type, const std::string& data) {
  DecodedMessage out;
  out.business = true;
  out.type = type;
  out.data = data;
  void (*table)(Fields&, DecodedMessage&) = nullptr;
  if (type == "toolbar") table = toolbarOrder;
  else if (type == "pollbox") table = pollboxOrder;
  else if (type == "ebook") table = ebookOrder;
  if (!table) return out;  // words for others
  try {
    Json::Value root;
    std::string error;
    if (!cmjson::parse(data, &root, &error)) {
      out.fault = error;
    } else if (!root.isObject()) {
      out.fault = "data is not a JSON object";
    } else {
      Fields fields(root);
      table(fields, out);
      out.fault = fields.fault();
    }
  } catch (const std::exception& e) {
    // The reader gives up on text nested too deep by throwing.
    out.fault = std::string("data cannot be read: ") + e.what();
  }
  if (!out.fault.empty()) out.orders.clear();
  return out;
}

DecodedMessage decodeFrame(int frameType, const std::string& body) {
  if (frameType != kBusinessFrameType) return DecodedMessage();
  KBUS::BusinessMsg msg;
  // Required members that are missing are no reason to refuse: the type and the
  // data are what counts.
  if (!msg.ParsePartialFromString(body)) {
    DecodedMessage out;
    out.business = true;
    out.fault = "body is not a business message";
    return out;
  }
  return decodeBusinessMsg(msg.type(), msg.data());
}

}  // namespace spotlight
