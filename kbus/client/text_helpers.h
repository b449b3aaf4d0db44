#pragma once
// Text, number, file and INI helpers of the bus (client and broker).
#include <boost/format.hpp>
#include <locale>

#include <cstdint>
#include <string>

namespace KBUS {

// Code-page conversions; narrow text is UTF-8 on this system.
std::string ansiToUtf8(const std::string& text);
std::string utf8ToAnsi(const std::string& text);
std::wstring ansiToWide(const std::string& text);
std::string wideToAnsi(const std::wstring& text);
std::string wideToUtf8(const std::wstring& text);
std::wstring utf8ToWide(const std::string& text);

// Lower-case hexadecimal, zero-padded to at least `width` digits.
std::string toHexString(int64_t value, int width);
// Strict hexadecimal: `text` must be non-empty and all hexadecimal digits (either
// case); false otherwise. The value must fit into 32 bits unsigned.
bool parseHex(const std::string& text, uint32_t& value);
// The value of the leading hexadecimal digits of `text`; 0 when it has none.
int hexToInt(const std::string& text);
// The whole text as a decimal 32-bit integer (optional sign, digits, nothing else);
// throws std::invalid_argument or std::out_of_range otherwise.
int toInt(const std::string& text);
std::string intToString(int value);
std::string int64ToString(int64_t value);

// Removes spaces (only the space character) at both ends, in place.
void trim(std::string& text);

bool fileExists(const std::string& path);
std::string getModuleName();      // the program's file name
std::string getModuleDir();       // its folder, without trailing "/"
std::string getModuleBaseName();  // the file name cut before its last "."

// Integer value of `key` in `[section]` of an INI file; `def` when the file, the
// section or the key is missing or the value is not an integer.
int readIniInt(const std::string& file, const std::string& section, const std::string& key,
               int def);

// "%1% ... %2%" formatting that never throws (missing or extra arguments are ignored);
// numbers as the C locale writes them, whatever global C++ locale the host program set.
template <typename... Args>
std::string kfmt(const std::string& pattern, const Args&... args) {
  boost::format f(pattern, std::locale::classic());
  f.exceptions(boost::io::no_error_bits);
  (void)std::initializer_list<int>{((void)(f % args), 0)...};
  return f.str();
}

}  // namespace KBUS
