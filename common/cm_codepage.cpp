#include "common/cm_codepage.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/codepage.h"

namespace {

// The bytes before the first zero byte (at most `length`).
size_t until_zero(const char* bytes, size_t length) {
  if (!bytes) return 0;
  const void* zero = std::memchr(bytes, 0, length);
  return zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : length;
}

std::string until_zero(const std::string& text) {
  return text.substr(0, until_zero(text.data(), text.size()));
}

}  // namespace

std::string cm_wide_to_utf8(const std::wstring& text) { return platform::wide_to_utf8(text); }

std::wstring cm_utf8_to_wide(const char* text) {
  return text ? platform::utf8_to_wide(text) : std::wstring();
}

std::wstring cm_acp_to_wide(const char* text) {
  return text ? platform::ansi_to_wide(text) : std::wstring();
}

std::wstring cm_ansi_to_wide(const std::string& text) { return platform::ansi_to_wide(text); }

void cm_wide_to_oem(const std::wstring& text, std::string& target) {
  target = platform::wide_to_ansi(text);
}

std::string cm_wide_to_gbk(const std::wstring& text) {
  std::string gbk;
  if (!platform::utf8_to_gbk(platform::wide_to_utf8(text), gbk)) return std::string();
  return gbk;
}

std::string cm_wide_to_ansi(const std::wstring& text) {
  return until_zero(platform::wide_to_ansi(text));
}

std::string cm_utf8_to_chs(const std::string& text) {
  return cm_wide_to_ansi(cm_utf8_to_wide(text.c_str()));
}

char* cm_ansi_to_utf8_malloc(const char* text) {
  if (!text) return nullptr;
  std::string utf8 = platform::ansi_to_utf8(text);
  char* out = static_cast<char*>(std::malloc(utf8.size() + 1));
  if (out) std::memcpy(out, utf8.c_str(), utf8.size() + 1);
  return out;
}

int cm_wchar_to_ansi(char out[2], char16_t unit) {
  std::string in(2, '\0');
  in[0] = static_cast<char>(unit & 0xFF);
  in[1] = static_cast<char>(unit >> 8);
  std::string gbk;
  if (!platform::iconv_convert("UTF-16LE", "GBK", in, gbk) || gbk.empty() || gbk.size() > 2)
    return 0;
  std::memcpy(out, gbk.data(), gbk.size());
  return static_cast<int>(gbk.size());
}

int cm_ansi_pair_to_wchar(char16_t* out, const char in[2]) {
  std::string utf16;
  if (!platform::iconv_convert("GBK", "UTF-16LE", std::string(in, 2), utf16) || utf16.size() != 2)
    return 0;
  *out = static_cast<char16_t>(static_cast<unsigned char>(utf16[0]) |
                               (static_cast<unsigned char>(utf16[1]) << 8));
  return 1;
}

void cm_utf8_triplet_to_utf16(unsigned char out[2], const unsigned char in[3]) {
  unsigned unit = ((in[0] & 0x0Fu) << 12) | ((in[1] & 0x3Fu) << 6) | (in[2] & 0x3Fu);
  out[0] = static_cast<unsigned char>(unit & 0xFF);
  out[1] = static_cast<unsigned char>(unit >> 8);
}

void cm_utf16_to_utf8_triplet(unsigned char out[3], const unsigned char in[2]) {
  unsigned unit = in[0] | (unsigned(in[1]) << 8);
  out[0] = static_cast<unsigned char>(0xE0 | (unit >> 12));
  out[1] = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
}

std::string cm_ansi_to_utf8(const std::string& text) {
  return until_zero(platform::ansi_to_utf8(text));
}

void cm_ansi_to_utf8_into(std::string& target, const std::string& text) {
  target = cm_ansi_to_utf8(text);
}

void cm_ansi_to_utf8_buf(std::string& target, const char* bytes, size_t length) {
  target = platform::ansi_to_utf8(std::string(bytes ? bytes : "", until_zero(bytes, length)));
}

std::string cm_utf8_to_ansi(const std::string& text) {
  return until_zero(platform::utf8_to_ansi(text));
}

void cm_utf8_to_ansi_into(std::string& target, const std::string& text) {
  target = cm_utf8_to_ansi(text);
}

void cm_utf8_to_ansi_buf(std::string& target, const char* bytes, size_t length) {
  target = platform::utf8_to_ansi(std::string(bytes ? bytes : "", until_zero(bytes, length)));
}

// ---- GBK <-> UTF-8 ----------------------------------------------------------

namespace {
// First byte of a double-byte GBK character; 0x80 and 0xFF stand alone.
bool is_gbk_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
}  // namespace
// Both directions first cut the input into whole characters (never looking past the
// end), then convert the lot in one pass; only when that pass rejects a character
// are the characters converted one by one, with "?" for those that fail.

void cm_gbk_to_utf8_buf(std::string& target, const char* bytes, size_t length) {
  target.clear();
  const size_t end = until_zero(bytes, length);
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
  std::string whole;
  whole.reserve(end);
  for (size_t i = 0; i < end;) {
    if (!is_gbk_lead(in[i])) {
      whole += static_cast<char>(in[i++]);
    } else if (i + 1 < end) {
      whole.append(bytes + i, 2);
      i += 2;
    } else {
      break;  // lead byte without its second byte
    }
  }
  if (platform::gbk_to_utf8(whole, target)) return;
  target.clear();
  const unsigned char* w = reinterpret_cast<const unsigned char*>(whole.data());
  for (size_t i = 0; i < whole.size();) {
    // Lead bytes always have their second byte in `whole`; a second byte below 0x40
    // cannot belong to a pair and is a character of its own.
    size_t n = is_gbk_lead(w[i]) && w[i + 1] >= 0x40 ? 2 : 1;
    std::string utf8;
    if (w[i] < 0x80)
      target += whole[i];
    else if (platform::gbk_to_utf8(whole.substr(i, n), utf8))
      target += utf8;
    else
      target += '?';
    i += n;
  }
}

std::string cm_gbk_to_utf8(const std::string& text) {
  std::string out;
  cm_gbk_to_utf8_buf(out, text.data(), text.size());
  return out;
}

namespace {

// Length of the UTF-8 sequence that starts with `lead`; 0 when it cannot start one.
size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

void cm_utf8_to_gbk_buf(std::string& target, const char* bytes, size_t length) {
  target.clear();
  const size_t end = until_zero(bytes, length);
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
  // Whole sequences, with "?" in place of malformed bytes.
  std::vector<std::pair<size_t, size_t>> pieces;  // offset and length in `whole`
  std::string whole;
  whole.reserve(end);
  for (size_t i = 0; i < end;) {
    size_t n = utf8_sequence_length(in[i]);
    if (n == 0) {
      pieces.emplace_back(whole.size(), 1);
      whole += '?';
      ++i;
      continue;
    }
    if (i + n > end) {
      bool continuation = true;
      for (size_t k = i + 1; k < end; ++k) continuation = continuation && (in[k] & 0xC0) == 0x80;
      if (continuation) break;  // cut short by the end of the input
    }
    size_t k = 1;
    while (k < n && i + k < end && (in[i + k] & 0xC0) == 0x80) ++k;
    if (k < n) {
      pieces.emplace_back(whole.size(), 1);
      whole += '?';
      i += k;
      continue;
    }
    pieces.emplace_back(whole.size(), n);
    whole.append(bytes + i, n);
    i += n;
  }
  if (platform::utf8_to_gbk(whole, target)) return;
  target.clear();
  for (const auto& piece : pieces) {
    std::string gbk;
    if (platform::utf8_to_gbk(whole.substr(piece.first, piece.second), gbk))
      target += gbk;
    else
      target += '?';
  }
}

std::string cm_utf8_to_gbk(const std::string& text) {
  std::string out;
  cm_utf8_to_gbk_buf(out, text.data(), text.size());
  return out;
}
