#pragma once
// Checked reading of JSON messages that come from other programs (the bus).
//
// A message is parsed once (`parse`); its members are then read through `Fields`,
// which never throws and never casts: a member of the wrong kind or outside the
// range the caller names is a fault, and the first fault is kept with the member's
// path ("arg.pen.width: 500 is outside 1..8"). Callers read every member they
// need, then act only when `ok()`: a refused message changes nothing.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

namespace cmjson {

// Bounds of a message's JSON: nesting of objects and arrays, and its size.
constexpr std::size_t kMaxJsonDepth = 64;
constexpr std::size_t kMaxJsonBytes = 1 << 20;

// The one reader of JSON that comes from other programs: strict RFC 8259 (no
// comments, trailing commas, byte-order mark, single quotes, NaN or Infinity,
// nothing after the value, texts in UTF-8 without raw control bytes), nested at
// most kMaxJsonDepth deep and at most kMaxJsonBytes long. False otherwise (also
// for numbers beyond the double range such as 1e999); `out` is then null and
// `error` ("not JSON: ...") says what and where. Never throws.
bool parse(const std::string& text, Json::Value* out, std::string* error = nullptr);

// At most `maxBytes` of the text for a log line, control bytes and bytes of
// invalid UTF-8 shown as \xNN, and the number of bytes left out.
std::string printable(const std::string& text, std::size_t maxBytes = 80);

// The one line every program writes for a message it refuses.
std::string refusalLine(const std::string& topic, const std::string& typeWord, const std::string& directive,
                        const std::string& fault);

// Whether a missing member (or JSON null) is a fault or reads as the fallback.
enum class Need { Optional, Required };

class Fields {
 public:
    explicit Fields(const Json::Value& root) : root_(root) {}

    // The member at a dotted path ("arg.pen.type"); null when a step is missing or
    // is not an object.
    const Json::Value& at(const std::string& path) const;
    bool has(const std::string& path) const { return !at(path).isNull(); }

    // A JSON number in [min, max]; a fraction is cut off. With `acceptBool`, false
    // and true read as 0 and 1.
    int integer(const std::string& path, long long min, long long max, Need need = Need::Required, int fallback = 0,
                bool acceptBool = false);
    // As integer(), and also a text that is a whole decimal number ("12", " -3").
    int integerOrDigits(const std::string& path, long long min, long long max, Need need = Need::Required,
                        int fallback = 0);
    // A finite JSON number in [min, max].
    double real(const std::string& path, double min, double max, Need need = Need::Required, double fallback = 0);
    // A text (a number gives its decimal text, a boolean "true"/"false") of at most
    // `maxBytes` bytes; missing gives the fallback.
    std::string text(const std::string& path, std::size_t maxBytes, Need need = Need::Optional,
                     const std::string& fallback = std::string());
    // A boolean, or a number (true when not zero); missing gives false.
    bool boolean(const std::string& path, Need need = Need::Optional);
    // An array of at most `maxCount` texts of at most `maxBytes` each; missing gives
    // an empty list.
    std::vector<std::string> texts(const std::string& path, std::size_t maxCount, std::size_t maxBytes,
                                   Need need = Need::Optional);

    // An array of at most `maxCount` objects, each read by `check` through
    // Fields of its own (a fault names the entry: "arg.list[2]: id: ..."); missing
    // is an empty list.
    void objects(const std::string& path, std::size_t maxCount, const std::function<void(Fields&)>& check,
                 Need need = Need::Optional);

    bool ok() const { return fault_.empty(); }
    // The first fault, "" while there is none.
    const std::string& fault() const { return fault_; }
    // Records a fault of the caller's own (the first one stays).
    void fail(const std::string& path, const std::string& what);

 private:
    // False (and a fault when required) for a missing member.
    bool present(const std::string& path, const Json::Value& v, Need need);

    const Json::Value& root_;
    std::string fault_;
};

}  // namespace cmjson
