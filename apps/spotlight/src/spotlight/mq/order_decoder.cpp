#include "apps/spotlight/src/spotlight/mq/order_decoder.h"

#include <json/json.h>

#include <cmath>
#include <climits>
#include <memory>

#include "apps/spotlight/src/spotlight/focus_messages.h"
#include "proto/kbusMsg.pb.h"

namespace spotlight {
namespace {

// Reads with comments allowed and text after the value ignored, as the peers'
// readers do; nesting is bounded.
bool parseJson(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["stackLimit"] = 256;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

// The member, or null when it is missing (also when `object` is no object).
const Json::Value& member(const Json::Value& object, const char* key) {
  static const Json::Value kNull;
  if (!object.isObject()) return kNull;
  const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
  return found ? *found : kNull;
}

// A text member; missing or null reads as "". False (with the fault) for another kind.
bool readWord(const Json::Value& object, const char* key, std::string& out, std::string& fault) {
  const Json::Value& v = member(object, key);
  if (v.isNull()) {
    out.clear();
    return true;
  }
  if (!v.isString()) {
    fault = std::string("member \"") + key + "\" is not a text";
    return false;
  }
  out = v.asString();
  return true;
}

// A whole-number member (a boolean reads as 0 or 1); missing or null reads as 0.
bool readInt(const Json::Value& object, const char* key, int& out, std::string& fault) {
  const Json::Value& v = member(object, key);
  out = 0;
  if (v.isNull()) return true;
  if (v.isBool()) {
    out = v.asBool() ? 1 : 0;
    return true;
  }
  if (v.isInt()) {
    out = v.asInt();
    return true;
  }
  if (v.isNumeric()) {
    const double d = v.asDouble();
    if (std::isfinite(d) && d == std::floor(d)) {
      if (d < INT_MIN || d > INT_MAX) {
        fault = std::string("member \"") + key + "\" is out of range";
        return false;
      }
      out = static_cast<int>(d);
      return true;
    }
  }
  fault = std::string("member \"") + key + "\" is not a whole number";
  return false;
}

// A flag passed on as wParam: a whole number from 0 up.
bool readFlag(const Json::Value& object, const char* key, uintptr_t& out, std::string& fault) {
  int v = 0;
  if (!readInt(object, key, v, fault)) return false;
  if (v < 0) {
    fault = std::string("member \"") + key + "\" is out of range";
    return false;
  }
  out = static_cast<uintptr_t>(v);
  return true;
}

void toolbarOrder(const Json::Value& root, DecodedMessage& out) {
  std::string order;
  if (!readWord(root, "order", order, out.fault)) return;
  if (order == "setLoginState") {
    int login = 0;
    if (!readInt(root, "isLogin", login, out.fault)) return;
    out.orders.push_back({kMsgLoginState, login == 1 ? 1u : 0u});
  } else if (order == "showSpotlightWnd") {
    uintptr_t ebook = 0;
    if (!readFlag(root, "isEbook", ebook, out.fault)) return;
    out.orders.push_back({kMsgShow, ebook});
  } else if (order == "hideSpotlightWnd") {
    out.orders.push_back({kMsgHide, 0});
  } else if (order == "hideInteract") {
    out.orders.push_back({kMsgInteractEntrance, 0});
  } else if (order == "setInteractBtnEnable") {
    uintptr_t enable = 0;
    if (!readFlag(root, "enable", enable, out.fault)) return;
    out.orders.push_back({kMsgClassState, enable});
  }
  // "displayChange", "checkFirstUsed" and any other order change nothing here.
}

void pollboxOrder(const Json::Value& root, DecodedMessage& out) {
  std::string directive;
  if (!readWord(root, "directives", directive, out.fault)) return;
  if (directive != "moduleEntranceControl") return;
  const Json::Value& arg = member(root, "arg");
  if (!arg.isNull() && !arg.isObject()) {
    out.fault = "member \"arg\" is not an object";
    return;
  }
  const Json::Value& modules = member(arg, "toolbarShowModule");
  bool draft = false, share = false, discuss = false;
  if (!modules.isNull()) {
    if (!modules.isArray()) {
      out.fault = "member \"toolbarShowModule\" is not an array";
      return;
    }
    for (const Json::Value& m : modules) {
      if (!m.isString()) {
        out.fault = "member \"toolbarShowModule\" holds an item that is not a text";
        return;
      }
      const std::string name = m.asString();
      draft = draft || name == "draftBox";
      share = share || name == "sharePic";
      discuss = discuss || name == "discuss";
    }
  }
  out.orders.push_back({kMsgDraftEntrance, draft ? 1u : 0u});
  out.orders.push_back({kMsgShareEntrance, share ? 1u : 0u});
  out.orders.push_back({kMsgDiscussEntrance, discuss ? 1u : 0u});
}

void ebookOrder(const Json::Value& root, DecodedMessage& out) {
  std::string directive;
  if (!readWord(root, "directives", directive, out.fault)) return;
  // "FocusZoomIn" is the tool's own word coming back: nothing to do.
  if (directive == "FocusExit") out.orders.push_back({kMsgExit, 0});
}

}  // namespace

DecodedMessage decodeBusinessMsg(const std::string& type, const std::string& data) {
  DecodedMessage out;
  out.business = true;
  out.type = type;
  out.data = data;
  void (*table)(const Json::Value&, DecodedMessage&) = nullptr;
  if (type == "toolbar") table = toolbarOrder;
  else if (type == "pollbox") table = pollboxOrder;
  else if (type == "ebook") table = ebookOrder;
  if (!table) return out;  // words for others
  try {
    Json::Value root;
    if (!parseJson(data, root)) {
      out.fault = "data is not valid JSON";
    } else if (!root.isObject()) {
      out.fault = "data is not a JSON object";
    } else {
      table(root, out);
    }
  } catch (const std::exception& e) {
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
