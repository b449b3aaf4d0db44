#include <gtest/gtest.h>

#include <map>

#include "common/cm_url.h"

namespace {

TEST(CUrlParser, QueryPairs) {
  struct Case {
    const char* url;
    bool decode;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"page?a=1&b=2", false, {{"a", "1"}, {"b", "2"}}},
      {"a=1&b=2", false, {{"a", "1"}, {"b", "2"}}},
      {"?a=1&a=2", false, {{"a", "1"}}},
      {"?a=1&=2&c=3", false, {{"a", "1"}, {"c", ""}}},
      {"?a=1&b&c=3", false, {{"a", "1"}, {"b&c", "3"}}},
      {"?a==1", false, {{"a", "=1"}}},
      {"?a=x%26y=z", true, {{"a", "x"}, {"y", "z"}}},
      {"?a=x%26y=z", false, {{"a", "x%26y=z"}, {"y", ""}}},
      {"?", false, {}},
  };
  for (const auto& c : cases) {
    CUrlParser parser;
    parser.parse(c.url, c.decode);
    for (const auto& kv : c.expected) {
      if (kv.second.empty()) {
        EXPECT_EQ(parser.get(kv.first), "") << c.url << " " << kv.first;
      } else {
        EXPECT_EQ(parser.get(kv.first), kv.second) << c.url << " " << kv.first;
      }
    }
  }
}

TEST(CUrlParser, FirstValueStaysAcrossParsesAndNamesAreCaseSensitive) {
  CUrlParser parser;
  parser.parse("?a=1", false);
  parser.parse("?a=3&B=4", false);
  EXPECT_EQ(parser.get("a"), "1");
  EXPECT_EQ(parser.get("B"), "4");
  EXPECT_EQ(parser.get("b"), "");
}

TEST(CmUrlCoding, EncodeAndDecode) {
  std::string out = "x=";
  cm_url_encode_append("a b~/*-._\xFF", out);
  EXPECT_EQ(out, "x=a+b%7E%2F*-._%FF");
  EXPECT_EQ(cm_url_encode("中"), "%E4%B8%AD");
  EXPECT_EQ(cm_url_decode("%E4%B8%AD"), "中");

  struct { const char* in; std::string out; } decodes[] = {
      {"a+b%7e", "a b~"},
      {"100%%", "100%"},
      {"%41%4a%4A", "AJJ"},
      // Escapes cut short by the end of the text stay as they are.
      {"ab%", "ab%"},
      {"ab%4", "ab%4"},
      {"%", "%"},
      // Non-hexadecimal digits count as 0.
      {"%zz", std::string(1, '\0')},
  };
  for (const auto& d : decodes) {
    std::string s = d.in;
    cm_url_decode_inplace(s);
    EXPECT_EQ(s, d.out) << d.in;
  }
}

}  // namespace
