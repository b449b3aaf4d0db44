#include "apps/classbar/src/toolbar/util/json_template.h"

#include "common/cm_string.h"
#include "platform/c_numeric.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <vector>

JsonArg::JsonArg(int v) : JsonArg(static_cast<long long>(v)) {}
JsonArg::JsonArg(long v) : JsonArg(static_cast<long long>(v)) {}
JsonArg::JsonArg(long long v) : kind_(Kind::Number), text_(std::to_string(v)) {}
JsonArg::JsonArg(unsigned v) : kind_(Kind::Number), text_(std::to_string(v)) {}
JsonArg::JsonArg(bool v) : kind_(Kind::Raw), text_(v ? "true" : "false") {}
JsonArg::JsonArg(double v) : kind_(Kind::Number) {
  if (!std::isfinite(v)) v = 0.0;  // JSON has no NaN or infinity
  char buffer[400];
  const platform::CNumericScope numbers;  // "3.000000" in every locale
  std::snprintf(buffer, sizeof buffer, "%f", v);
  text_ = buffer;
}
JsonArg::JsonArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
JsonArg::JsonArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
JsonArg::JsonArg(const QString& text) : kind_(Kind::Text), text_(text.toStdString()) {}
JsonArg JsonArg::raw(const std::string& fragment) { return JsonArg(Kind::Raw, fragment); }

bool isJsonNumber(const std::string& s) {
  size_t i = 0, n = s.size();
  auto digit = [&](size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
  if (i < n && s[i] == '-') ++i;
  if (!digit(i)) return false;
  if (s[i] == '0') ++i;
  else while (digit(i)) ++i;
  if (i < n && s[i] == '.') {
    ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  return i == n;
}

std::string fillJsonTemplate(const std::string& pattern, std::initializer_list<JsonArg> list) {
  const std::vector<const JsonArg*> args = [&] {
    std::vector<const JsonArg*> v;
    for (const JsonArg& a : list) v.push_back(&a);
    return v;
  }();
  std::string out;
  out.reserve(pattern.size() + 16 * args.size());
  bool inString = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const size_t index = static_cast<size_t>(pattern[i + 1] - '1');
      ++i;
      if (index >= args.size()) continue;  // no value: the placeholder is dropped
      const JsonArg& arg = *args[index];
      if (arg.kind() == JsonArg::Kind::Raw || arg.kind() == JsonArg::Kind::Number) {
        out += arg.text();
      } else if (inString) {
        out += cm_json_escape(arg.text());
      } else if (isJsonNumber(arg.text())) {
        out += arg.text();
      } else {
        out += '"' + cm_json_escape(arg.text()) + '"';
      }
      continue;
    }
    if (c == '\\' && inString && i + 1 < pattern.size()) {
      out += c;
      out += pattern[++i];
      continue;
    }
    if (c == '"') inString = !inString;
    out += c;
  }
  return out;
}
