// Hexadecimal and base64 text.
#include <cstdlib>
#include <stdexcept>

#include "common/cm_crypto.h"

void cm_hex_encode(const unsigned char* data, size_t length, char* out) {
  static const char kDigits[] = "0123456789abcdef";
  if (!out) return;
  for (size_t i = 0; i < length; ++i) {
    out[2 * i] = kDigits[data[i] >> 4];
    out[2 * i + 1] = kDigits[data[i] & 0x0F];
  }
  out[2 * length] = '\0';
}

namespace {
int strict_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

int cm_hex_digit_value(char c) {
  int v = strict_digit(c);
  return v < 0 ? 0 : v;
}

unsigned char* cm_hex_decode(const char* text, size_t length, size_t* out_length) {
  if (!text || length % 2 != 0) return nullptr;
  unsigned char* out = static_cast<unsigned char*>(std::malloc(length / 2 + 1));
  if (!out) return nullptr;
  for (size_t i = 0; i < length / 2; ++i) {
    int hi = strict_digit(text[2 * i]), lo = strict_digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      std::free(out);
      return nullptr;
    }
    out[i] = static_cast<unsigned char>((hi << 4) | lo);
  }
  out[length / 2] = 0;
  if (out_length) *out_length = length / 2;
  return out;
}

unsigned char* cm_hex_decode_string(const std::string& text) {
  if (text.size() % 2 != 0) throw std::out_of_range("cm_hex_decode_string: odd length");
  unsigned char* out = new unsigned char[text.size() / 2 + 1];
  for (size_t i = 0; i < text.size() / 2; ++i)
    out[i] = static_cast<unsigned char>((cm_hex_digit_value(text[2 * i]) << 4) |
                                        cm_hex_digit_value(text[2 * i + 1]));
  return out;
}

namespace {
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

bool cm_is_base64_char(unsigned char c) { return base64_value(c) >= 0; }

std::string cm_base64_encode(const unsigned char* data, size_t length) {
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  for (size_t i = 0; i < length; i += 3) {
    unsigned v = unsigned(data[i]) << 16;
    if (i + 1 < length) v |= unsigned(data[i + 1]) << 8;
    if (i + 2 < length) v |= data[i + 2];
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < length ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < length ? kBase64[v & 63] : '=';
  }
  return out;
}

std::string cm_base64_decode(const std::string& text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (unsigned char c : text) {
    int v = base64_value(c);
    if (v < 0) break;  // "=" or a foreign character ends the data
    value = (value << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}
