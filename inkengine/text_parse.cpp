#include "inkengine/text_parse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/c_numeric.h"

namespace inkengine {

namespace {
constexpr size_t kMaxToken = 16383;

bool is_trim_byte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u == ' ' || u < 0x20;
}
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

std::string trim_blank(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && is_trim_byte(text[b])) ++b;
    while (e > b && is_trim_byte(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::vector<std::string> split_tokens(const std::string& text, char delim) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(delim, start);
        std::string tok = text.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        tok = trim_blank(tok);
        if (tok.size() > kMaxToken) tok.resize(kMaxToken);
        out.push_back(std::move(tok));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return out;
}

int64_t parse_int64(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (is_blank(*p)) ++p;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = (*p++ == '-');
    // Accumulate as a negative number so that INT64_MIN is reachable.
    const int64_t lo = std::numeric_limits<int64_t>::min();
    int64_t acc = 0;
    bool saturated = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        int d = *p - '0';
        if (saturated) continue;
        if (acc < (lo + d) / 10) {
            saturated = true;
            continue;
        }
        acc = acc * 10 - d;
    }
    if (saturated) return neg ? lo : std::numeric_limits<int64_t>::max();
    if (neg) return acc;
    return acc == lo ? std::numeric_limits<int64_t>::max() : -acc;
}

static int32_t clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t parse_int32(const char* text) { return clamp32(parse_int64(text)); }

int32_t parse_int32_auto_base(const char* text) {
    if (!text) return 0;
    errno = 0;
    long long v = std::strtoll(text, nullptr, 0);  // saturates at the 64-bit range
    return clamp32(v);
}

double parse_double(const char* text) {
    if (!text) return 0.0;
    const platform::CNumericScope numbers;  // "0.5" in every locale
    return std::strtod(text, nullptr);
}

int32_t saturate_to_int32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace inkengine
