#include "slidehud/json11.h"

#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/c_numeric.h"

namespace json11 {

namespace {

const ::Json::Value& nullValue() {
  static const ::Json::Value null;
  return null;
}

std::shared_ptr<const void> make(::Json::Value value) {
  return std::make_shared<const ::Json::Value>(std::move(value));
}

bool isNumber(const ::Json::Value& v) {
  switch (v.type()) {
    case ::Json::intValue:
    case ::Json::uintValue:
    case ::Json::realValue:
      return true;
    default:
      return false;
  }
}

void dumpString(const std::string& text, std::string& out) {
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // U+2028 and U+2029 end a line in script sources; escape them.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void dumpValue(const ::Json::Value& v, std::string& out) {
  char buf[40];
  switch (v.type()) {
    case ::Json::nullValue:
      out += "null";
      break;
    case ::Json::intValue:
      out += std::to_string(v.asLargestInt());
      break;
    case ::Json::uintValue:
      out += std::to_string(v.asLargestUInt());
      break;
    case ::Json::realValue: {
      const double d = v.asDouble();
      if (std::isfinite(d)) {
        const platform::CNumericScope numbers;  // a decimal point in every locale
        std::snprintf(buf, sizeof buf, "%.17g", d);
        out += buf;
      } else {
        out += "null";
      }
      break;
    }
    case ::Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      v.getString(&begin, &end);
      dumpString(begin ? std::string(begin, end) : std::string(), out);
      break;
    }
    case ::Json::booleanValue:
      out += v.asBool() ? "true" : "false";
      break;
    case ::Json::arrayValue: {
      out += '[';
      for (::Json::ArrayIndex i = 0; i < v.size(); ++i) {
        if (i) out += ", ";
        dumpValue(v[i], out);
      }
      out += ']';
      break;
    }
    case ::Json::objectValue: {
      // jsoncpp keeps members sorted by key.
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        dumpString(it.name(), out);
        out += ": ";
        dumpValue(*it, out);
      }
      out += '}';
      break;
    }
  }
}

// jsoncpp reports "* Line 1, Column 26\n  Missing ...\n" per error; one line reads
// better in a log: "Line 1, Column 26: Missing ...".
std::string oneLine(const std::string& report) {
  std::string out;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    const size_t text = line.find_first_not_of("* ");
    if (text == std::string::npos) continue;
    if (!out.empty()) out += line.compare(0, 2, "* ") == 0 ? "; " : ": ";
    out += line.substr(text);
  }
  return out;
}

bool equal(const ::Json::Value& a, const ::Json::Value& b) {
  if (isNumber(a) && isNumber(b)) {
    if (a.type() == ::Json::realValue || b.type() == ::Json::realValue) return a.asDouble() == b.asDouble();
    return a == b;  // jsoncpp compares signed and unsigned integers exactly
  }
  if (a.type() != b.type()) return false;
  if (a.type() == ::Json::arrayValue) {
    if (a.size() != b.size()) return false;
    for (::Json::ArrayIndex i = 0; i < a.size(); ++i)
      if (!equal(a[i], b[i])) return false;
    return true;
  }
  if (a.type() == ::Json::objectValue) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.name() != ib.name() || !equal(*ia, *ib)) return false;
    return true;
  }
  return a == b;
}

}  // namespace

struct Json::Access {
  static const ::Json::Value& value(const Json& j) {
    return j.value_ ? *static_cast<const ::Json::Value*>(j.value_.get()) : nullValue();
  }
  // A value inside j's tree, keeping the whole tree alive.
  static Json part(const Json& j, const ::Json::Value& inside) {
    Json result;
    result.value_ = std::shared_ptr<const void>(j.value_, &inside);
    return result;
  }
  static Json own(::Json::Value v) {
    Json result;
    result.value_ = make(std::move(v));
    return result;
  }
};

Json::Json() noexcept = default;
Json::Json(std::nullptr_t) noexcept {}
Json::Json(double value) : value_(make(::Json::Value(value))) {}
Json::Json(int value) : value_(make(::Json::Value(value))) {}
Json::Json(bool value) : value_(make(::Json::Value(value))) {}
Json::Json(const std::string& value) : value_(make(::Json::Value(value))) {}
Json::Json(const char* value) : value_(make(::Json::Value(std::string(value ? value : "")))) {}

Json::Json(const array& values) {
  ::Json::Value v(::Json::arrayValue);
  for (const Json& item : values) v.append(Access::value(item));
  value_ = make(std::move(v));
}

Json::Json(const object& values) {
  ::Json::Value v(::Json::objectValue);
  for (const auto& member : values) v[member.first] = Access::value(member.second);
  value_ = make(std::move(v));
}

Json::Type Json::type() const {
  switch (Access::value(*this).type()) {
    case ::Json::intValue:
    case ::Json::uintValue:
    case ::Json::realValue:
      return NUMBER;
    case ::Json::stringValue:
      return STRING;
    case ::Json::booleanValue:
      return BOOL;
    case ::Json::arrayValue:
      return ARRAY;
    case ::Json::objectValue:
      return OBJECT;
    case ::Json::nullValue:
      break;
  }
  return NUL;
}

double Json::number_value() const {
  const ::Json::Value& v = Access::value(*this);
  return isNumber(v) ? v.asDouble() : 0.0;
}

int Json::int_value() const {
  const double d = number_value();
  if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(d);
}

bool Json::bool_value() const {
  const ::Json::Value& v = Access::value(*this);
  return v.isBool() && v.asBool();
}

std::string Json::string_value() const {
  const ::Json::Value& v = Access::value(*this);
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!v.isString() || !v.getString(&begin, &end)) return std::string();
  return std::string(begin, end);
}

Json::array Json::array_items() const {
  const ::Json::Value& v = Access::value(*this);
  array items;
  if (!v.isArray()) return items;
  items.reserve(v.size());
  for (::Json::ArrayIndex i = 0; i < v.size(); ++i) items.push_back(Access::part(*this, v[i]));
  return items;
}

Json::object Json::object_items() const {
  const ::Json::Value& v = Access::value(*this);
  object items;
  if (!v.isObject()) return items;
  for (auto it = v.begin(); it != v.end(); ++it) items.emplace(it.name(), Access::part(*this, *it));
  return items;
}

Json Json::operator[](size_t index) const {
  const ::Json::Value& v = Access::value(*this);
  if (!v.isArray() || index >= v.size()) return Json();
  return Access::part(*this, v[static_cast<::Json::ArrayIndex>(index)]);
}

Json Json::operator[](const std::string& key) const {
  const ::Json::Value& v = Access::value(*this);
  const ::Json::Value* member = v.isObject() ? v.find(key.data(), key.data() + key.size()) : nullptr;
  return member ? Access::part(*this, *member) : Json();
}

void Json::dump(std::string& out) const { dumpValue(Access::value(*this), out); }

std::string Json::dump() const {
  std::string out;
  dump(out);
  return out;
}

Json Json::parse(const std::string& in, std::string& err, JsonParse) {
  err.clear();
  ::Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["allowComments"] = false;
  builder["allowTrailingCommas"] = false;
  builder["strictRoot"] = false;
  builder["allowDroppedNullPlaceholders"] = false;
  builder["allowNumericKeys"] = false;
  builder["allowSingleQuotes"] = false;
  builder["stackLimit"] = 200;
  builder["failIfExtra"] = true;
  builder["rejectDupKeys"] = false;
  builder["allowSpecialFloats"] = false;
  builder["skipBom"] = true;
  std::unique_ptr<::Json::CharReader> reader(builder.newCharReader());
  ::Json::Value root;
  try {
    if (!reader->parse(in.data(), in.data() + in.size(), &root, &err)) {
      err = oneLine(err);
      if (err.empty()) err = "invalid JSON";
      return Json();
    }
  } catch (const std::exception& e) {
    err = e.what();
    return Json();
  }
  err.clear();
  return Access::own(std::move(root));
}

bool Json::operator==(const Json& other) const { return equal(Access::value(*this), Access::value(other)); }

}  // namespace json11
