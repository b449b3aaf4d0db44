#pragma once
// A small immutable JSON value for the overlay library, kept over jsoncpp.
//
// Reading never fails: a value that is not a boolean reads as false, one that is not
// a string as "", one that is not a number as 0 (int_value truncates towards zero and
// saturates at the int range), a value that is not an object has no members and a
// missing member or index is null. parse() accepts standard JSON only (no comments,
// nothing after the value) and reports failures as text. dump() writes the compact
// form with object members in key order: {"a": 1, "b": [true, null]}.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace json11 {

enum class JsonParse { STANDARD };

class Json {
 public:
  enum Type { NUL, NUMBER, BOOL, STRING, ARRAY, OBJECT };

  using array = std::vector<Json>;
  using object = std::map<std::string, Json>;

  Json() noexcept;
  Json(std::nullptr_t) noexcept;
  Json(double value);
  Json(int value);
  Json(bool value);
  Json(const std::string& value);
  Json(const char* value);
  Json(const array& values);
  Json(const object& values);
  // A pointer other than a text would otherwise become a boolean.
  Json(void*) = delete;

  Type type() const;
  bool is_null() const { return type() == NUL; }
  bool is_number() const { return type() == NUMBER; }
  bool is_bool() const { return type() == BOOL; }
  bool is_string() const { return type() == STRING; }
  bool is_array() const { return type() == ARRAY; }
  bool is_object() const { return type() == OBJECT; }

  double number_value() const;
  int int_value() const;
  bool bool_value() const;
  std::string string_value() const;
  array array_items() const;
  object object_items() const;

  // Element of an array; null out of range or when this is no array.
  Json operator[](size_t index) const;
  // Member of an object; null when missing or when this is no object.
  Json operator[](const std::string& key) const;

  void dump(std::string& out) const;
  std::string dump() const;

  // On failure `err` holds the reason and the result is null; on success `err` is
  // cleared.
  static Json parse(const std::string& in, std::string& err,
                    JsonParse strategy = JsonParse::STANDARD);

  // Numbers compare by value, whether written as integers or not.
  bool operator==(const Json& other) const;
  bool operator!=(const Json& other) const { return !(*this == other); }

 private:
  struct Access;
  friend struct Access;

  // The jsoncpp value, kept opaque here so that this header declares no namespace
  // `Json` of its own (a `using json11::Json` stays unambiguous). Shared and never
  // changed after construction, so copies are cheap; a member or an element shares
  // its parent's tree. Null for the null value.
  std::shared_ptr<const void> value_;
};

}  // namespace json11
