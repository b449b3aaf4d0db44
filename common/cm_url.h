#pragma once
// Query-string parsing and the form encoding of HTTP bodies and query strings:
// letters, digits and "*-._" stand for themselves, "+" for a blank, "%XX" for a byte.
#include <map>
#include <string>

class CUrlParser {
 public:
  CUrlParser() = default;
  virtual ~CUrlParser();

  // Adds the query parameters ("name=value" joined by "&", after the first "?") to
  // the map. With `decode`, the whole text is decoded first. The first value of a
  // name stays; an empty name ends the parse.
  void parse(const std::string& url, bool decode);
  // The value stored under exactly that name, or an empty string.
  std::string get(const std::string& name) const;

 private:
  std::map<std::string, std::string> m_parameters;
};

void cm_url_encode_append(const std::string& input, std::string& output);
// Converts the (ANSI) text to UTF-8, then encodes it.
std::string cm_url_encode(const std::string& text);
// Decodes in place. An escape cut short by the end of the text is kept as it stands;
// a non-hexadecimal digit counts as 0.
void cm_url_decode_inplace(std::string& text);
// Decodes, then converts from UTF-8 to ANSI.
std::string cm_url_decode(const std::string& text);
