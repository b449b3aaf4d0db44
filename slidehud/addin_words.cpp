#include "slidehud/addin_words.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "common/json/cm_json.h"
#include "slidehud/json11.h"

namespace slidehud {

namespace {

using json11::Json;

std::string range(long long min, long long max) { return std::to_string(min) + ".." + std::to_string(max); }

// Reads the members of one word; the first fault is kept and names the member.
class Reader {
 public:
  explicit Reader(const Json& data) : data_(data) {}

  bool ok() const { return fault_.empty(); }
  const std::string& fault() const { return fault_; }

  // A string of decimal digits (an optional minus sign first) within min..max.
  int digits(const char* name, long long min, long long max) {
    const Json v = data_[name];
    if (!v.is_string()) return fail(name, describe(v) + ", not a string of digits");
    const std::string s = v.string_value();
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i == s.size()) return fail(name, quoted(s) + " is not a string of digits");
    long long value = 0;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return fail(name, quoted(s) + " is not a string of digits");
      // Beyond any range we check; the digits left need not be read.
      if (value > 100000000000LL) return fail(name, quoted(s) + " is outside " + range(min, max));
      value = value * 10 + (s[i] - '0');
    }
    if (s[0] == '-') value = -value;
    if (value < min || value > max) return fail(name, quoted(s) + " is outside " + range(min, max));
    return static_cast<int>(value);
  }

  // A JSON number with a whole value within min..max.
  int number(const char* name, long long min, long long max) {
    const Json v = data_[name];
    if (!v.is_number()) return fail(name, describe(v) + ", not a number");
    const double d = v.number_value();
    if (d != std::floor(d)) return fail(name, v.dump() + " is not a whole number");
    if (d < double(min) || d > double(max)) return fail(name, v.dump() + " is outside " + range(min, max));
    return static_cast<int>(d);
  }

  std::string text(const char* name, std::size_t maxBytes) {
    const Json v = data_[name];
    if (!v.is_string()) {
      fail(name, describe(v) + ", not a string");
      return std::string();
    }
    std::string s = v.string_value();
    if (s.size() > maxBytes) {
      fail(name, "a text of " + std::to_string(s.size()) + " bytes, longer than " + std::to_string(maxBytes));
      return std::string();
    }
    return s;
  }

  // A member that is not a boolean reads as false, as the add-in has always had it.
  bool flag(const char* name) const { return data_[name].bool_value(); }

  // A fault of the caller's own; the first one stays.
  int fail(const std::string& name, const std::string& what) {
    if (fault_.empty()) fault_ = "data." + name + ": " + what;
    return 0;
  }

 private:
  static std::string quoted(const std::string& s) { return "\"" + cmjson::printable(s, 24) + "\""; }
  static std::string describe(const Json& v) {
    switch (v.type()) {
      case Json::NUL: return "missing";
      case Json::NUMBER: return "the number " + v.dump();
      case Json::BOOL: return v.bool_value() ? "true" : "false";
      case Json::STRING: return "the text " + quoted(v.string_value());
      case Json::ARRAY: return "an array";
      case Json::OBJECT: return "an object";
    }
    return "?";
  }

  const Json& data_;
  std::string fault_;
};

AddinWord refused(const std::string& word, const std::string& fault) {
  AddinWord w;
  w.kind = AddinWord::Refused;
  w.word = word;
  w.fault = fault;
  return w;
}

AddinWord decode(const std::string& text, int screenWidth, int screenHeight) {
  std::string err;
  const Json message = Json::parse(text, err);
  if (!err.empty()) {
    AddinWord w;
    w.kind = AddinWord::NotJson;
    w.fault = err;
    return w;
  }
  if (!message.is_object()) return refused("", "not a JSON object");
  const Json cmdLine = message["cmdLine"];
  if (!cmdLine.is_string()) return refused("", "no \"cmdLine\" text");
  const std::string word = cmdLine.string_value();
  const Json data = message["data"];
  Reader r(data);

  AddinWord w;
  w.word = word;
  if (word == "presentShow") {
    w.kind = AddinWord::PresentShow;
    w.loginFinish = r.flag("loginFinish");
    w.rect.left = r.digits("slideShowLeft", kMinCoordinate, kMaxCoordinate);
    w.rect.top = r.digits("slideShowTop", kMinCoordinate, kMaxCoordinate);
    w.rect.right = r.digits("slideShowRight", kMinCoordinate, kMaxCoordinate);
    w.rect.bottom = r.digits("slideShowBottom", kMinCoordinate, kMaxCoordinate);
    w.dpix = r.digits("dpix", 1, kMaxDpi) / 96.0;
    w.dpiy = r.digits("dpiy", 1, kMaxDpi) / 96.0;
    w.pageSize = r.digits("pageSize", 0, kMaxPages);
    w.currentIndex = r.digits("currentIndex", 0, kMaxPages);
  } else if (word == "presentEnd") {
    w.kind = AddinWord::PresentEnd;
  } else if (word == "activeGoPage") {
    w.kind = AddinWord::ActiveGoPage;
    w.page = r.number("pageIndex", 0, kMaxPages);
  } else if (word == "GenerateBase64Prev") {
    w.kind = AddinWord::GenerateBase64Prev;
    w.page = r.digits("times", 1, kMaxPages);
    w.path = r.text("base64", kMaxPathBytes);
  } else if (word == "powerpntClose") {
    w.kind = AddinWord::PowerpntClose;
  } else if (word == "setSlidehudFinish") {
    w.kind = AddinWord::SetSlidehudFinish;
  } else if (word == "ResGoBackHwnd") {
    w.kind = AddinWord::ResGoBackHwnd;
  } else if (word == "ResPageCtlHwnd") {
    w.kind = AddinWord::ResPageCtlHwnd;
  } else if (word == "toolbarHeightChange") {
    w.kind = AddinWord::ToolbarHeightChange;
    w.height = r.number("height", 1, maxToolbarHeight(screenWidth, screenHeight));
    w.fullHeight = r.number("fullHeight", 0, screenHeight);
  } else {
    return refused(word, "unknown word");
  }
  if (!r.ok()) return refused(word, r.fault());
  return w;
}

}  // namespace

int maxToolbarHeight(int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 1) return 0;
  const long long tall = 78LL * (screenHeight - 1) / 118;
  const long long wide = 78LL * screenWidth / (94 + 86 + 246);
  return static_cast<int>(std::min(tall, wide));
}

AddinWord decodeAddinWord(const std::string& text, int screenWidth, int screenHeight) {
  if (text.size() > kMaxWordBytes)
    return refused("", "a message of " + std::to_string(text.size()) + " bytes, longer than " +
                           std::to_string(kMaxWordBytes));
  try {
    return decode(text, screenWidth, screenHeight);
  } catch (const std::exception& e) {
    return refused("", std::string("not decoded: ") + e.what());
  }
}

std::string refusalText(const AddinWord& word) {
  return "add-in word refused: word \"" + cmjson::printable(word.word, 40) + "\": " + word.fault;
}

}  // namespace slidehud
