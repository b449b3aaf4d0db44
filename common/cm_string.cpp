#include "common/cm_string.h"

#include <sys/random.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "common/cm_codepage.h"
#include "platform/c_numeric.h"

std::string cm_format_string(const char* format, ...) {
  if (!format) return std::string();
  const platform::CNumericScope numbers;
  size_t size = 256;
  char* buffer = static_cast<char*>(std::malloc(size));
  while (buffer) {
    va_list args;
    va_start(args, format);
    int needed = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    if (needed < 0) break;
    if (static_cast<size_t>(needed) < size) {
      std::string result(buffer, static_cast<size_t>(needed));
      std::free(buffer);
      return result;
    }
    size *= 2;
    char* grown = static_cast<char*>(std::realloc(buffer, size));
    if (!grown) break;
    buffer = grown;
  }
  std::free(buffer);
  return std::string();
}

void cm_vformat_alloc(char** out, const char* format, va_list args, size_t start_size) {
  if (!out) return;
  *out = nullptr;
  if (!format) return;
  const platform::CNumericScope numbers;
  size_t size = start_size < 16 ? 16 : start_size;
  for (;;) {
    char* buffer = static_cast<char*>(std::malloc(size));
    if (!buffer) return;
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(buffer, size, format, copy);
    va_end(copy);
    if (needed < 0) {
      std::free(buffer);
      return;
    }
    if (static_cast<size_t>(needed) < size) {
      *out = buffer;
      return;
    }
    std::free(buffer);
    size += size / 2;
  }
}

std::string cm_change_case(const std::string& text, bool to_lower) {
  std::string out(text);
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80) continue;
    c = static_cast<char>(to_lower ? std::tolower(u) : std::toupper(u));
  }
  return out;
}

std::string cm_to_lower(const std::string& text) { return cm_change_case(text, true); }
std::string cm_to_upper(const std::string& text) { return cm_change_case(text, false); }

namespace {
const char kWhitespace[] = " \t\n\r";
}

void cm_trim_left(std::string& text) {
  size_t first = text.find_first_not_of(kWhitespace);
  text.erase(0, first == std::string::npos ? text.size() : first);
}

void cm_trim_right(std::string& text) {
  size_t last = text.find_last_not_of(kWhitespace);
  text.erase(last == std::string::npos ? 0 : last + 1);
}

void cm_trim(std::string& text) {
  cm_trim_left(text);
  cm_trim_right(text);
}

void cm_trim_right_w(std::wstring& text) {
  size_t last = text.find_last_not_of(L" \t\n\r");
  text.erase(last == std::wstring::npos ? 0 : last + 1);
}

bool cm_is_empty(const std::string& text) { return text.empty(); }

bool cm_parse_bool(const std::string& text) {
  std::string lower = cm_to_lower(text);
  return lower == "true" || lower == "1";
}

std::string cm_remove_spaces(const char* text) {
  std::string out;
  if (!text) return out;
  for (; *text; ++text)
    if (*text != ' ') out += *text;
  return out;
}

std::string cm_first_non_empty(const std::string& a, const std::string& b, const std::string& c) {
  if (!a.empty()) return a;
  if (!b.empty()) return b;
  return c;
}

int cm_count_occurrences(const std::string& text, const std::string& needle) {
  if (needle.empty()) return 0;
  int count = 0;
  for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1))
    ++count;
  return count;
}

void cm_replace_all(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty() || from == to) return;
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

void cm_split(const std::string& text, const std::string& separator, std::vector<std::string>& out) {
  out.clear();
  if (text.empty()) return;
  if (separator.empty()) {
    out.push_back(text);
    return;
  }
  size_t start = 0;
  for (size_t pos = text.find(separator); pos != std::string::npos;
       pos = text.find(separator, start)) {
    out.push_back(text.substr(start, pos - start));
    start = pos + separator.size();
  }
  out.push_back(text.substr(start));
}

std::string cm_join(const std::vector<std::string>& items, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

char* cm_strdup_new(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

char* cm_string_to_new_array(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

const char* cm_assign_cstr(const char* text, std::string& target) {
  target.clear();
  if (text) target = text;
  return target.c_str();
}

std::string cm_format_time(int64_t seconds, const wchar_t* format) {
  if (!format) return std::string();
  time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (!localtime_r(&t, &local)) return std::string();
  wchar_t buffer[32];  // per call: concurrent callers never share it
  size_t n = std::wcsftime(buffer, 32, format, &local);
  if (n == 0) return std::string();
  return cm_wide_to_ansi(std::wstring(buffer, n));
}

uint32_t cm_ms_of_day_utc(int64_t unix_ms) {
  const int64_t day = 86400000;
  int64_t ms = unix_ms % day;
  if (ms < 0) ms += day;
  return static_cast<uint32_t>(ms);
}

uint32_t cm_ms_of_day_utc() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return cm_ms_of_day_utc(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string cm_new_guid_string() {
  unsigned char b[16];
  size_t got = 0;
  while (got < sizeof b) {
    ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  for (; got < sizeof b; ++got) b[got] = static_cast<unsigned char>(std::rand());
  // A version-4 GUID: random apart from the version and variant bits.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  unsigned data1 = (unsigned(b[0]) << 24) | (unsigned(b[1]) << 16) | (unsigned(b[2]) << 8) | b[3];
  unsigned data2 = (unsigned(b[4]) << 8) | b[5];
  unsigned data3 = (unsigned(b[6]) << 8) | b[7];
  return cm_format_string("%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2, data3,
                          b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

uint32_t cm_hex_to_int(const std::string& text) {
  if (text.empty()) return 0;
  if (text.find("0x") == std::string::npos && text.find("0X") == std::string::npos) return 0;
  size_t start = 0;
  if (text[0] == '0' && text.size() > 1) start = 2;
  if (start >= text.size()) return 0;
  uint32_t value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else
      return 0;
    value = (value << 4) | digit;
  }
  return value;
}

// ---- CCmTokenizer -----------------------------------------------------------

CCmTokenizer::CCmTokenizer(const char* text, const char* delimiters, bool return_delimiters)
    : m_text(text ? text : ""),
      m_delimiters(delimiters ? delimiters : ""),
      m_return_delimiters(return_delimiters),
      m_end(static_cast<uint32_t>(m_text.size())) {}

bool CCmTokenizer::is_delimiter(char c) const {
  return m_delimiters.find(c) != std::string::npos;
}

bool CCmTokenizer::next_at(uint32_t& position, std::string* token) const {
  if (!m_return_delimiters)
    while (position < m_end && is_delimiter(m_text[position])) ++position;
  if (position >= m_end) return false;
  uint32_t start = position;
  if (m_return_delimiters && is_delimiter(m_text[position])) {
    ++position;
  } else {
    while (position < m_end && !is_delimiter(m_text[position])) ++position;
  }
  if (token) token->assign(m_text, start, position - start);
  return true;
}

bool CCmTokenizer::has_more() {
  if (!m_return_delimiters)
    while (m_position < m_end && is_delimiter(m_text[m_position])) ++m_position;
  return m_position < m_end;
}

bool CCmTokenizer::next(std::string& token) { return next_at(m_position, &token); }

int CCmTokenizer::count() const {
  uint32_t position = m_position;
  int n = 0;
  while (next_at(position, nullptr)) ++n;
  return n;
}

std::string cm_json_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}
