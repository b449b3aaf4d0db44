#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "common/cm_codepage.h"

namespace {

const std::string kZhongGbk = "\xD6\xD0";        // 中
const std::string kZhongUtf8 = "\xE4\xB8\xAD";
const std::string kMixedUtf8 = "Tag 中文，ok €";
const std::string kMixedGbk = "Tag \xD6\xD0\xCE\xC4\xA3\xAC" "ok \x80";

TEST(CmCodepage, GbkRoundTrips) {
  EXPECT_EQ(cm_gbk_to_utf8(kZhongGbk), kZhongUtf8);
  EXPECT_EQ(cm_utf8_to_gbk(kZhongUtf8), kZhongGbk);
  EXPECT_EQ(cm_gbk_to_utf8(kMixedGbk), kMixedUtf8);
  EXPECT_EQ(cm_utf8_to_gbk(kMixedUtf8), kMixedGbk);
  EXPECT_EQ(cm_gbk_to_utf8("plain ascii"), "plain ascii");
  EXPECT_EQ(cm_utf8_to_gbk(""), "");
}

TEST(CmCodepage, BrokenInputNeverReadsPastItsEnd) {
  struct { std::string gbk; std::string utf8; } to_utf8[] = {
      {"ab\xD6", "ab"},                              // trailing lead byte
      {"\xD6\xD0" "a\xD6", kZhongUtf8 + "a"},
      {std::string("a\0\xD6\xD0", 4), "a"},          // stops at the zero byte
      {"\xFF" "a", "?a"},                             // not a GBK byte
      {"\xD6" "1a", "?1a"},                          // lead byte followed by a digit
  };
  for (const auto& c : to_utf8) {
    // An exact-size heap copy lets the address sanitizer catch any over-read.
    char* exact = static_cast<char*>(std::malloc(c.gbk.size()));
    std::memcpy(exact, c.gbk.data(), c.gbk.size());
    std::string out;
    cm_gbk_to_utf8_buf(out, exact, c.gbk.size());
    EXPECT_EQ(out, c.utf8);
    std::free(exact);
  }
  struct { std::string utf8; std::string gbk; } to_gbk[] = {
      {"ab\xE4\xB8", "ab"},                          // cut-short sequence
      {"ab\xE4", "ab"},
      {std::string("a\0\xE4\xB8\xAD", 5), "a"},
      {"\xE4" "a", "?a"},                             // broken sequence
      {"\x80z", "?z"},                                // stray continuation byte
      {"\xF0\x9F\x98\x80!", "?!"},                   // not in GBK
  };
  for (const auto& c : to_gbk) {
    char* exact = static_cast<char*>(std::malloc(c.utf8.size()));
    std::memcpy(exact, c.utf8.data(), c.utf8.size());
    std::string out;
    cm_utf8_to_gbk_buf(out, exact, c.utf8.size());
    EXPECT_EQ(out, c.gbk);
    std::free(exact);
  }
}

TEST(CmCodepage, TruncatedBuffersOfAValidText) {
  // Every prefix converts without over-reading and gives a prefix of the full result.
  std::string full = cm_gbk_to_utf8(kMixedGbk);
  for (size_t n = 0; n <= kMixedGbk.size(); ++n) {
    char* exact = static_cast<char*>(std::malloc(n ? n : 1));
    std::memcpy(exact, kMixedGbk.data(), n);
    std::string out;
    cm_gbk_to_utf8_buf(out, exact, n);
    EXPECT_EQ(full.compare(0, out.size(), out), 0) << n;
    std::free(exact);
  }
  std::string back = cm_utf8_to_gbk(kMixedUtf8);
  for (size_t n = 0; n <= kMixedUtf8.size(); ++n) {
    char* exact = static_cast<char*>(std::malloc(n ? n : 1));
    std::memcpy(exact, kMixedUtf8.data(), n);
    std::string out;
    cm_utf8_to_gbk_buf(out, exact, n);
    EXPECT_EQ(back.compare(0, out.size(), out), 0) << n;
    std::free(exact);
  }
}

TEST(CmCodepage, AnsiIsUtf8HereAndStopsAtZero) {
  EXPECT_EQ(cm_ansi_to_utf8(kMixedUtf8), kMixedUtf8);
  EXPECT_EQ(cm_utf8_to_ansi(kMixedUtf8), kMixedUtf8);
  EXPECT_EQ(cm_ansi_to_utf8(std::string("ab\0cd", 5)), "ab");
  std::string target;
  cm_utf8_to_ansi_buf(target, "xyz", 2);
  EXPECT_EQ(target, "xy");
  char* copy = cm_ansi_to_utf8_malloc("中");
  EXPECT_STREQ(copy, kZhongUtf8.c_str());
  std::free(copy);
}

TEST(CmCodepage, WideConversions) {
  EXPECT_EQ(cm_wide_to_utf8(L""), "");
  EXPECT_EQ(cm_utf8_to_wide(""), L"");
  EXPECT_EQ(cm_utf8_to_wide(kZhongUtf8.c_str()), L"\x4E2D");
  EXPECT_EQ(cm_wide_to_utf8(L"a\x4E2D"), "a" + kZhongUtf8);
  EXPECT_EQ(cm_wide_to_gbk(L"a\x4E2D"), "a" + kZhongGbk);
  EXPECT_EQ(cm_utf8_to_chs(kZhongUtf8), kZhongUtf8);
  std::string before = std::setlocale(LC_ALL, nullptr);
  EXPECT_EQ(cm_wide_to_ansi(L"\x4E2D"), kZhongUtf8);
  EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
}

TEST(CmCodepage, SingleCharacters) {
  char16_t unit = 0;
  ASSERT_EQ(cm_ansi_pair_to_wchar(&unit, kZhongGbk.data()), 1);
  EXPECT_EQ(unit, u'\x4E2D');
  char gbk[2];
  ASSERT_EQ(cm_wchar_to_ansi(gbk, unit), 2);
  EXPECT_EQ(std::string(gbk, 2), kZhongGbk);

  unsigned char utf16[2], utf8[3];
  cm_utf8_triplet_to_utf16(utf16, reinterpret_cast<const unsigned char*>(kZhongUtf8.data()));
  EXPECT_EQ(utf16[0], 0x2D);
  EXPECT_EQ(utf16[1], 0x4E);
  cm_utf16_to_utf8_triplet(utf8, utf16);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(utf8), 3), kZhongUtf8);
}

}  // namespace
