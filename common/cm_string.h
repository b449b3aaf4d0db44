#pragma once
// String helpers: printf-style formatting, case, trimming, split/join, search and
// replace, a tokenizer, time and GUID texts and hexadecimal parsing.
// Whitespace, wherever these functions trim, is blank, tab, line feed and carriage return.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The complete formatted text, without a length limit. Empty on a format error.
// Both formatters write numbers as the C locale does ("6.500000"), whatever the
// user's locale: their text is for logs, files and other programs.
std::string cm_format_string(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a buffer from malloc (the caller frees it), starting at `start_size`
// bytes and growing by half until the whole text fits. *out is null on a format error.
void cm_vformat_alloc(char** out, const char* format, va_list args, size_t start_size);

// Bytes above 0x7F are left unchanged.
std::string cm_change_case(const std::string& text, bool to_lower);
std::string cm_to_lower(const std::string& text);
std::string cm_to_upper(const std::string& text);

void cm_trim_left(std::string& text);
void cm_trim_right(std::string& text);
void cm_trim(std::string& text);
void cm_trim_right_w(std::wstring& text);

bool cm_is_empty(const std::string& text);
// True for "true" or "1", case-insensitively; false for anything else.
bool cm_parse_bool(const std::string& text);
// Copy without blanks (tabs stay). A null text gives an empty string.
std::string cm_remove_spaces(const char* text);
std::string cm_first_non_empty(const std::string& a, const std::string& b, const std::string& c);

// Overlapping occurrences count ("aa" occurs 3 times in "aaaa"); an empty needle occurs 0 times.
int cm_count_occurrences(const std::string& text, const std::string& needle);
// Replaces every occurrence left to right; inserted text is not scanned again.
void cm_replace_all(std::string& text, const std::string& from, const std::string& to);

// The text as the content of a JSON string (without the quotes): quotes, backslashes
// and control characters escaped, everything else (UTF-8 included) unchanged.
std::string cm_json_escape(const std::string& text);
// Pieces between separators, empty pieces included. An empty text gives no pieces;
// an empty separator gives the whole text as one piece.
void cm_split(const std::string& text, const std::string& separator, std::vector<std::string>& out);
std::string cm_join(const std::vector<std::string>& items, const std::string& separator);

// Copies released with delete[]. A null text gives null.
char* cm_strdup_new(const char* text);
char* cm_string_to_new_array(const std::string& text);
// Empties the target, assigns a non-null text, returns the target's character data.
const char* cm_assign_cstr(const char* text, std::string& target);

// Local time of `seconds` since 1970 formatted with wcsftime conventions (at most 31
// wide characters), as narrow text. Empty for a time that cannot be converted.
std::string cm_format_time(int64_t seconds, const wchar_t* format);
// Milliseconds since midnight UTC, now or of a given time in ms since 1970.
uint32_t cm_ms_of_day_utc();
uint32_t cm_ms_of_day_utc(int64_t unix_ms);
// A new random GUID as 36 characters, "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X".
std::string cm_new_guid_string();
// The value of a "0x" hexadecimal text; 0 for anything malformed. More than eight
// digits keep the low 32 bits.
uint32_t cm_hex_to_int(const std::string& text);

// Splits a text into tokens at any character of the delimiter set; optionally the
// delimiters come back as one-character tokens.
class CCmTokenizer {
 public:
  CCmTokenizer(const char* text, const char* delimiters, bool return_delimiters = false);

  bool has_more();
  // False, leaving `token` unchanged, when no token remains.
  bool next(std::string& token);
  // Number of tokens still to come; the position does not move.
  int count() const;

 private:
  bool is_delimiter(char c) const;
  bool next_at(uint32_t& position, std::string* token) const;

  std::string m_text;
  std::string m_delimiters;
  bool m_return_delimiters;
  uint32_t m_position = 0;
  uint32_t m_end = 0;
};
