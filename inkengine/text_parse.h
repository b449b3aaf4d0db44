#pragma once
// Text helpers of the engine: the token splitter shared by the input columns,
// the parameter text and "screen_resolution", and number readers that behave
// like atoi/atof on well-formed text but saturate instead of overflowing.
#include <cstdint>
#include <string>
#include <vector>

namespace inkengine {

// Cuts `text` at every `delim`; a trailing delimiter gives a final empty
// token; every token is trimmed of blanks and bytes below 0x20 and cut to
// 16383 bytes. An empty text gives no tokens.
std::vector<std::string> split_tokens(const std::string& text, char delim);

// Trims blanks and bytes below 0x20 at both ends.
std::string trim_blank(const std::string& text);

// Decimal integer: leading blanks, optional sign, digits up to the first
// other character; no digits gives 0. Out-of-range values saturate.
int64_t parse_int64(const char* text);
int32_t parse_int32(const char* text);

// Integer with the base taken from the text ("0x" hexadecimal, leading 0
// octal, otherwise decimal), saturated to 32 bits.
int32_t parse_int32_auto_base(const char* text);

// Decimal floating-point number as atof reads it in the C locale, with a
// decimal point whatever the user's locale (no number gives 0).
double parse_double(const char* text);

// Saturating float -> int32 conversion (truncation toward zero; NaN gives 0).
int32_t saturate_to_int32(double v);

}  // namespace inkengine
