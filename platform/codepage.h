#pragma once
// Text conversions between the suite's encodings.
//
// Narrow text is UTF-8 everywhere; the "ANSI code page" of the original design is
// UTF-8 on this target, so the ANSI conversions are identity copies. That choice
// lives here only. Wide text is std::wstring (UTF-32); 16-bit units are
// std::u16string. GBK (code page 936) is converted for real through iconv.
#include <string>

namespace platform {

std::string ansi_to_utf8(const std::string& text);
std::string utf8_to_ansi(const std::string& text);

// Invalid UTF-8 sequences become U+FFFD.
std::wstring utf8_to_wide(const std::string& text);
std::string wide_to_utf8(const std::wstring& text);
std::wstring ansi_to_wide(const std::string& text);
std::string wide_to_ansi(const std::wstring& text);

std::u16string utf8_to_utf16(const std::string& text);
std::string utf16_to_utf8(const std::u16string& text);

// Converts with iconv between two named encodings. False (and `out` cleared) when
// the converter does not exist or the input is not valid in `from`.
bool iconv_convert(const char* from, const char* to, const std::string& in, std::string& out);

bool gbk_to_utf8(const std::string& in, std::string& out);
bool utf8_to_gbk(const std::string& in, std::string& out);

}  // namespace platform
