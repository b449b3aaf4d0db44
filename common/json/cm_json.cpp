#include "common/json/cm_json.h"

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <json/reader.h>
#include <json/writer.h>

#include "platform/c_numeric.h"

namespace cmjson {

namespace {

// Length of the UTF-8 sequence starting at s[i], 0 when it is not valid.
std::size_t utf8Length(const std::string& s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    unsigned min;
    unsigned code;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        n = 2, min = 0x80, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        n = 3, min = 0x800, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        n = 4, min = 0x10000, code = c & 0x07;
    else
        return 0;
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (d & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

std::string kindOf(const Json::Value& v) {
    switch (v.type()) {
        case Json::nullValue: return "null";
        case Json::booleanValue: return "a boolean";
        case Json::stringValue: return "the text \"" + printable(v.asString(), 24) + "\"";
        case Json::arrayValue: return "an array";
        case Json::objectValue: return "an object";
        default: {
            Json::StreamWriterBuilder b;
            b["indentation"] = "";
            return Json::writeString(b, v);
        }
    }
}

std::string rangeText(long long min, long long max) { return std::to_string(min) + ".." + std::to_string(max); }

std::string rangeText(double min, double max) {
    char buf[64];
    const platform::CNumericScope numbers;
    std::snprintf(buf, sizeof buf, "%g..%g", min, max);
    return buf;
}

// A number's value as a double, false for every other kind.
bool numberOf(const Json::Value& v, double* out) {
    switch (v.type()) {
        case Json::intValue: *out = static_cast<double>(v.asInt64()); return true;
        case Json::uintValue: *out = static_cast<double>(v.asUInt64()); return true;
        case Json::realValue: *out = v.asDouble(); return true;
        default: return false;
    }
}

// A whole decimal number in text form (blanks around it allowed).
bool digitsOf(const std::string& text, double* out) {
    std::size_t i = 0, end = text.size();
    while (i < end && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    std::size_t j = i;
    if (j < end && (text[j] == '-' || text[j] == '+'))
        ++j;
    if (j == end || end - j > 30)
        return false;
    for (std::size_t k = j; k < end; ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    *out = std::strtod(text.substr(i, end - i).c_str(), nullptr);
    return true;
}

}  // namespace

namespace {

// RFC 8259 syntax over the whole text, within the depth and size bounds; the first
// fault with the byte where it is.
class StrictScanner {
 public:
    explicit StrictScanner(const std::string& text) : s_(text) {}

    bool scan() {
        if (s_.size() > kMaxJsonBytes)
            return failAt(0, std::to_string(s_.size()) + " bytes, more than " + std::to_string(kMaxJsonBytes));
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0)
            return failAt(0, "a byte-order mark");
        blanks();
        if (i_ == s_.size())
            return failAt(i_, "no value");
        if (!value(0))
            return false;
        blanks();
        if (i_ != s_.size())
            return failAt(i_, "text after the value");
        return true;
    }
    const std::string& fault() const { return fault_; }

 private:
    bool failAt(std::size_t at, const std::string& what) {
        fault_ = what + " at byte " + std::to_string(at);
        return false;
    }
    bool unexpected() {
        if (i_ == s_.size())
            return failAt(i_, "the end of the text");
        const char c = s_[i_];
        if (c == '/')
            return failAt(i_, "a comment");
        if (c == '\'')
            return failAt(i_, "a single quote");
        return failAt(i_, "unexpected " + printable(std::string(1, c)));
    }
    void blanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    bool literal(const char* word) {
        const std::size_t n = std::char_traits<char>::length(word);
        if (s_.compare(i_, n, word) != 0)
            return unexpected();
        i_ += n;
        return true;
    }
    bool value(std::size_t depth) {
        if (i_ == s_.size())
            return unexpected();
        switch (s_[i_]) {
            case '{': return container(depth + 1, '}');
            case '[': return container(depth + 1, ']');
            case '"': return text();
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            default: return number();
        }
    }
    // An object or an array; `close` says which.
    bool container(std::size_t depth, char close) {
        if (depth > kMaxJsonDepth)
            return failAt(i_, "nesting deeper than " + std::to_string(kMaxJsonDepth));
        ++i_;
        blanks();
        if (i_ < s_.size() && s_[i_] == close) {
            ++i_;
            return true;
        }
        for (;;) {
            if (close == '}') {
                if (i_ == s_.size() || s_[i_] != '"')
                    return unexpected();
                if (!text())
                    return false;
                blanks();
                if (i_ == s_.size() || s_[i_] != ':')
                    return unexpected();
                ++i_;
                blanks();
            }
            if (!value(depth))
                return false;
            blanks();
            if (i_ < s_.size() && s_[i_] == close) {
                ++i_;
                return true;
            }
            if (i_ == s_.size() || s_[i_] != ',')
                return unexpected();
            const std::size_t comma = i_++;
            blanks();
            if (i_ < s_.size() && (s_[i_] == '}' || s_[i_] == ']'))
                return failAt(comma, "a trailing comma");
        }
    }
    bool text() {
        const std::size_t start = i_++;
        while (i_ < s_.size()) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20)
                return failAt(i_, "a control byte in a text");
            if (c == '\\') {
                ++i_;
                if (i_ == s_.size())
                    break;
                const char e = s_[i_];
                if (e == 'u') {
                    for (int k = 1; k <= 4; ++k)
                        if (i_ + k >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_ + k])))
                            return failAt(i_ - 1, "a bad \\u escape");
                    i_ += 5;
                } else if (std::strchr("\"\\/bfnrt", e) && e != '\0') {
                    ++i_;
                } else {
                    return failAt(i_ - 1, "a bad escape");
                }
                continue;
            }
            const std::size_t n = utf8Length(s_, i_);
            if (n == 0)
                return failAt(i_, "invalid UTF-8");
            i_ += n;
        }
        return failAt(start, "an unterminated text");
    }
    bool digits() {
        const std::size_t from = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9')
            ++i_;
        return i_ > from;
    }
    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number() {
        const std::size_t start = i_;
        if (s_[i_] == '-')
            ++i_;
        if (i_ == s_.size() || s_[i_] < '0' || s_[i_] > '9')
            return i_ == start ? unexpected() : failAt(start, "a malformed number");
        if (s_[i_] == '0')
            ++i_;
        else
            digits();
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (!digits())
                return failAt(start, "a malformed number");
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-'))
                ++i_;
            if (!digits())
                return failAt(start, "a malformed number");
        }
        if (i_ < s_.size() && ((s_[i_] >= '0' && s_[i_] <= '9') || s_[i_] == '.'))
            return failAt(start, "a malformed number");
        return true;
    }

    const std::string& s_;
    std::size_t i_ = 0;
    std::string fault_;
};

}  // namespace

bool parse(const std::string& text, Json::Value* out, std::string* error) {
    *out = Json::Value();
    StrictScanner scanner(text);
    if (!scanner.scan()) {
        if (error)
            *error = "not JSON: " + scanner.fault();
        return false;
    }
    // The syntax is RFC 8259 here; the reader builds the value and still refuses
    // numbers beyond the double range (1e999).
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["strictRoot"] = false;
    builder["rejectDupKeys"] = false;
    builder["stackLimit"] = static_cast<int>(kMaxJsonDepth) + 2;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    bool ok = false;
    try {
        ok = reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const std::exception& e) {
        errors = e.what();
    }
    if (!ok) {
        if (error) {
            while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' '))
                errors.pop_back();
            for (char& c : errors)
                if (c == '\n')
                    c = ' ';
            *error = "not JSON: " + printable(errors, 120);
        }
        return false;
    }
    *out = std::move(value);
    return true;
}

std::string printable(const std::string& text, std::size_t maxBytes) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size() && i < maxBytes) {
        const std::size_t n = utf8Length(text, i);
        const auto c = static_cast<unsigned char>(text[i]);
        if (n == 0 || c < 0x20 || c == 0x7F || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    if (i < text.size())
        out += "...(+" + std::to_string(text.size() - i) + " bytes)";
    return out;
}

std::string refusalLine(const std::string& topic, const std::string& typeWord, const std::string& directive,
                        const std::string& fault) {
    return "bus message refused: topic \"" + printable(topic) + "\", type \"" + printable(typeWord) +
           "\", directive \"" + printable(directive) + "\": " + fault;
}

const Json::Value& Fields::at(const std::string& path) const {
    static const Json::Value null;
    const Json::Value* v = &root_;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t dot = path.find('.', start);
        const std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!v->isObject())
            return null;
        const Json::Value* next = v->find(name.data(), name.data() + name.size());
        if (!next)
            return null;
        v = next;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return *v;
}

void Fields::fail(const std::string& path, const std::string& what) {
    if (fault_.empty())
        fault_ = path + ": " + what;
}

bool Fields::present(const std::string& path, const Json::Value& v, Need need) {
    if (!v.isNull())
        return true;
    if (need == Need::Required)
        fail(path, "missing");
    return false;
}

int Fields::integer(const std::string& path, long long min, long long max, Need need, int fallback, bool acceptBool) {
    const Json::Value& v = at(path);
    if (!present(path, v, need))
        return fallback;
    double d;
    if (acceptBool && v.isBool()) {
        d = v.asBool() ? 1 : 0;
    } else if (!numberOf(v, &d)) {
        fail(path, kindOf(v) + " is not a number");
        return fallback;
    }
    d = std::trunc(d);
    if (!(d >= static_cast<double>(min) && d <= static_cast<double>(max))) {
        fail(path, kindOf(v) + " is outside " + rangeText(min, max));
        return fallback;
    }
    return static_cast<int>(d);
}

int Fields::integerOrDigits(const std::string& path, long long min, long long max, Need need, int fallback) {
    const Json::Value& v = at(path);
    if (!v.isString())
        return integer(path, min, max, need, fallback);
    double d;
    if (!digitsOf(v.asString(), &d)) {
        fail(path, kindOf(v) + " is not a whole number");
        return fallback;
    }
    if (!(d >= static_cast<double>(min) && d <= static_cast<double>(max))) {
        fail(path, kindOf(v) + " is outside " + rangeText(min, max));
        return fallback;
    }
    return static_cast<int>(d);
}

double Fields::real(const std::string& path, double min, double max, Need need, double fallback) {
    const Json::Value& v = at(path);
    if (!present(path, v, need))
        return fallback;
    double d;
    if (!numberOf(v, &d)) {
        fail(path, kindOf(v) + " is not a number");
        return fallback;
    }
    if (!std::isfinite(d) || d < min || d > max) {
        fail(path, kindOf(v) + " is outside " + rangeText(min, max));
        return fallback;
    }
    return d;
}

std::string Fields::text(const std::string& path, std::size_t maxBytes, Need need, const std::string& fallback) {
    const Json::Value& v = at(path);
    if (!present(path, v, need))
        return fallback;
    if (v.isArray() || v.isObject()) {
        fail(path, kindOf(v) + " is not a text");
        return fallback;
    }
    std::string s = v.asString();
    if (s.size() > maxBytes) {
        fail(path, "a text of " + std::to_string(s.size()) + " bytes is longer than " + std::to_string(maxBytes));
        return fallback;
    }
    return s;
}

bool Fields::boolean(const std::string& path, Need need) {
    const Json::Value& v = at(path);
    if (!present(path, v, need))
        return false;
    if (v.isBool())
        return v.asBool();
    double d;
    if (!numberOf(v, &d)) {
        fail(path, kindOf(v) + " is not a boolean");
        return false;
    }
    return d != 0;
}

std::vector<std::string> Fields::texts(const std::string& path, std::size_t maxCount, std::size_t maxBytes,
                                       Need need) {
    std::vector<std::string> out;
    const Json::Value& v = at(path);
    if (!present(path, v, need))
        return out;
    if (!v.isArray()) {
        fail(path, kindOf(v) + " is not an array");
        return out;
    }
    if (v.size() > maxCount) {
        fail(path, "an array of " + std::to_string(v.size()) + " entries is longer than " + std::to_string(maxCount));
        return out;
    }
    for (Json::Value::ArrayIndex i = 0; i < v.size(); ++i) {
        const Json::Value& e = v[i];
        const std::string where = path + "[" + std::to_string(i) + "]";
        if (e.isArray() || e.isObject()) {
            fail(where, kindOf(e) + " is not a text");
            return {};
        }
        std::string s = e.asString();
        if (s.size() > maxBytes) {
            fail(where, "a text of " + std::to_string(s.size()) + " bytes is longer than " + std::to_string(maxBytes));
            return {};
        }
        out.push_back(std::move(s));
    }
    return out;
}

void Fields::objects(const std::string& path, std::size_t maxCount, const std::function<void(Fields&)>& check,
                     Need need) {
    const Json::Value& v = at(path);
    if (!present(path, v, need))
        return;
    if (!v.isArray()) {
        fail(path, kindOf(v) + " is not an array");
        return;
    }
    if (v.size() > maxCount) {
        fail(path, "an array of " + std::to_string(v.size()) + " entries is longer than " + std::to_string(maxCount));
        return;
    }
    for (Json::Value::ArrayIndex i = 0; i < v.size() && ok(); ++i) {
        const std::string where = path + "[" + std::to_string(i) + "]";
        if (!v[i].isObject()) {
            fail(where, kindOf(v[i]) + " is not an object");
            return;
        }
        Fields entry(v[i]);
        check(entry);
        if (!entry.ok())
            fail(where, entry.fault());
    }
}

}  // namespace cmjson
