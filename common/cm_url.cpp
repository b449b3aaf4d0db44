#include "common/cm_url.h"

#include "common/cm_codepage.h"

CUrlParser::~CUrlParser() { m_parameters.clear(); }

void CUrlParser::parse(const std::string& url, bool decode) {
  std::string text(url);
  if (decode) cm_url_decode_inplace(text);
  size_t question = text.find('?');
  size_t pos = question == std::string::npos ? 0 : question + 1;
  for (;;) {
    size_t equals = text.find('=', pos);
    if (equals == std::string::npos || equals == pos) return;
    size_t amp = text.find('&', equals + 1);
    std::string name = text.substr(pos, equals - pos);
    std::string value = text.substr(equals + 1, amp == std::string::npos ? std::string::npos
                                                                          : amp - equals - 1);
    m_parameters.emplace(std::move(name), std::move(value));
    if (amp == std::string::npos) return;
    pos = amp + 1;
  }
}

std::string CUrlParser::get(const std::string& name) const {
  auto it = m_parameters.find(name);
  return it == m_parameters.end() ? std::string() : it->second;
}

void cm_url_encode_append(const std::string& input, std::string& output) {
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char b : input) {
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' ||
        b == '-' || b == '.' || b == '_') {
      output += static_cast<char>(b);
    } else if (b == ' ') {
      output += '+';
    } else {
      output += '%';
      output += kHex[b >> 4];
      output += kHex[b & 0x0F];
    }
  }
}

std::string cm_url_encode(const std::string& text) {
  std::string out;
  cm_url_encode_append(cm_ansi_to_utf8(text), out);
  return out;
}

namespace {
int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}
}  // namespace

void cm_url_decode_inplace(std::string& text) {
  size_t in = 0, out = 0;
  const size_t n = text.size();
  while (in < n) {
    char c = text[in];
    if (c == '+') {
      text[out++] = ' ';
      ++in;
    } else if (c == '%' && in + 1 < n && text[in + 1] == '%') {
      text[out++] = '%';
      in += 2;
    } else if (c == '%' && in + 2 < n) {
      text[out++] = static_cast<char>((nibble(text[in + 1]) << 4) | nibble(text[in + 2]));
      in += 3;
    } else {
      // Includes an escape cut short by the end of the text: kept as it stands.
      text[out++] = c;
      ++in;
    }
  }
  text.resize(out);
}

std::string cm_url_decode(const std::string& text) {
  std::string decoded(text);
  cm_url_decode_inplace(decoded);
  std::string out;
  cm_utf8_to_ansi_into(out, decoded);
  return out;
}
