#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Codepage, AnsiIsUtf8) {
  const std::string text = "板书 abc";
  EXPECT_EQ(ansi_to_utf8(text), text);
  EXPECT_EQ(utf8_to_ansi(text), text);
}

TEST(Codepage, WideAndUtf16RoundTrip) {
  const std::string text = "a\xC3\xA9中\xF0\x9F\x98\x80";  // a, e-acute, CJK, emoji
  const std::wstring wide = utf8_to_wide(text);
  ASSERT_EQ(wide.size(), 4u);
  EXPECT_EQ(wide[2], L'中');
  EXPECT_EQ(wide_to_utf8(wide), text);
  const std::u16string u16 = utf8_to_utf16(text);
  ASSERT_EQ(u16.size(), 5u);  // the emoji is a surrogate pair
  EXPECT_EQ(u16[3], 0xD83D);
  EXPECT_EQ(utf16_to_utf8(u16), text);
}

TEST(Codepage, BrokenUtf8BecomesReplacementWithoutOverrun) {
  struct Case { std::string in; size_t chars; };
  const Case cases[] = {
      {"\xE4\xB8", 1},          // cut-short sequence at the end
      {"\xC3", 1},              // lone lead byte at the end
      {"\x80x", 2},             // stray continuation byte
      {"\xC0\xAF", 1},          // overlong encoding
      {std::string("a\0b", 3), 3},  // embedded zero byte is a character
  };
  for (const auto& c : cases) {
    const std::wstring w = utf8_to_wide(c.in);
    EXPECT_EQ(w.size(), c.chars) << c.in;
  }
  EXPECT_EQ(utf8_to_wide("\xE4\xB8")[0], wchar_t(0xFFFD));
}

TEST(Codepage, GbkThroughIconv) {
  const std::string utf8 = "中文abc";
  std::string gbk;
  ASSERT_TRUE(utf8_to_gbk(utf8, gbk));
  EXPECT_EQ(gbk, "\xD6\xD0\xCE\xC4" "abc");
  std::string back;
  ASSERT_TRUE(gbk_to_utf8(gbk, back));
  EXPECT_EQ(back, utf8);
  // A trailing lead byte is cut-short input: refused, nothing half-converted.
  EXPECT_FALSE(gbk_to_utf8("\xD6\xD0\xCE", back));
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(iconv_convert("NO-SUCH-CODEPAGE", "UTF-8", "x", back));
}
