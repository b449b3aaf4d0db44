#pragma once
// Fills the toolbar's fixed JSON templates. A template is the JSON text with
// numbered placeholders %1 ... %9, filled in one pass (a value that itself holds
// "%2" is never filled again). How a value lands depends on where its placeholder
// stands:
// - inside a quoted string of the template: texts are escaped as JSON string
//   content, numbers are written as they are;
// - anywhere else (a number's place): numbers are written as they are; a text is
//   written as it is only when it reads as a JSON number, otherwise as a quoted,
//   escaped string, so the result stays one valid JSON text.
// Fragments the code itself composes go in with JsonArg::raw, unchanged.
// Integers are written in decimal and doubles with six decimals ("%f"), so
// ordinary values give the bytes a printf-style template would give.
#include <cstdint>
#include <initializer_list>
#include <string>

class QString;

class JsonArg {
 public:
  JsonArg(int v);
  JsonArg(long v);
  JsonArg(long long v);
  JsonArg(unsigned v);
  JsonArg(double v);
  JsonArg(bool v);
  JsonArg(const char* text);
  JsonArg(const std::string& text);
  JsonArg(const QString& text);
  static JsonArg raw(const std::string& fragment);

  enum class Kind { Number, Text, Raw };
  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }

 private:
  JsonArg(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

std::string fillJsonTemplate(const std::string& pattern, std::initializer_list<JsonArg> args);
// True when the whole text is one JSON number literal.
bool isJsonNumber(const std::string& text);
