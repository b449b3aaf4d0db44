#include "kbus/client/text_helpers.h"

#include "platform/codepage.h"
#include "platform/paths.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace KBUS {

std::string ansiToUtf8(const std::string& text) { return platform::ansi_to_utf8(text); }
std::string utf8ToAnsi(const std::string& text) { return platform::utf8_to_ansi(text); }
std::wstring ansiToWide(const std::string& text) { return platform::ansi_to_wide(text); }
std::string wideToAnsi(const std::wstring& text) { return platform::wide_to_ansi(text); }
std::string wideToUtf8(const std::wstring& text) { return platform::wide_to_utf8(text); }
std::wstring utf8ToWide(const std::string& text) {
  return platform::utf8_to_wide(text.substr(0, text.find('\0')));
}

std::string toHexString(int64_t value, int width) {
  // Lower-case digits, zero-padded to `width` (0..16), more digits when the value
  // needs them; every frame header has three of these, so no printf here.
  static const char kDigits[] = "0123456789abcdef";
  if (width < 0) width = 0;
  if (width > 16) width = 16;
  char buf[16];
  int n = 0;
  unsigned long long v = static_cast<unsigned long long>(value);
  do {
    buf[n++] = kDigits[v & 15u];
    v >>= 4;
  } while (v != 0);
  while (n < width) buf[n++] = '0';
  std::string out(static_cast<std::size_t>(n), '0');
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = buf[n - 1 - i];
  return out;
}

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parseHex(const std::string& text, uint32_t& value) {
  if (text.empty() || text.size() > 8) return false;
  uint32_t v = 0;
  for (char c : text) {
    int d = hexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  value = v;
  return true;
}

int hexToInt(const std::string& text) {
  uint32_t v = 0;
  for (char c : text) {
    int d = hexDigit(c);
    if (d < 0) break;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return static_cast<int>(v);
}

int toInt(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) throw std::invalid_argument("toInt: no digits in \"" + text + "\"");
  for (std::size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9')
      throw std::invalid_argument("toInt: not a decimal number: \"" + text + "\"");
  }
  errno = 0;
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
    throw std::out_of_range("toInt: out of range: \"" + text + "\"");
  return static_cast<int>(v);
}

std::string intToString(int value) { return std::to_string(value); }
std::string int64ToString(int64_t value) { return std::to_string(value); }

void trim(std::string& text) {
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) {
    text.clear();
    return;
  }
  std::size_t e = text.find_last_not_of(' ');
  text = text.substr(b, e - b + 1);
}

bool fileExists(const std::string& path) {
  return !path.empty() && ::access(platform::to_slash(path).c_str(), F_OK) == 0;
}

std::string getModuleName() {
  std::string path = platform::program_path();
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string getModuleDir() { return platform::program_dir(); }

std::string getModuleBaseName() {
  std::string name = getModuleName();
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

int readIniInt(const std::string& file, const std::string& section, const std::string& key,
               int def) {
  std::ifstream in(platform::to_slash(file));
  if (!in) return def;
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  auto strip = [](std::string s) {
    const char* ws = " \t\r\n";
    std::size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
  };
  const std::string wantSection = lower(section);
  const std::string wantKey = lower(key);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    line = strip(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      std::size_t close = line.find(']');
      inSection = close != std::string::npos && lower(strip(line.substr(1, close - 1))) == wantSection;
      continue;
    }
    if (!inSection) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos || lower(strip(line.substr(0, eq))) != wantKey) continue;
    // Like the system's profile reader: the leading digits (with a sign) count.
    std::string value = strip(line.substr(eq + 1));
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || errno == ERANGE || v < INT_MIN || v > INT_MAX) return def;
    return static_cast<int>(v);
  }
  return def;
}

}  // namespace KBUS
