#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "common/cm_string.h"
#include "testsupport/comma_locale.h"

namespace {

TEST(CmFormat, ResultsAroundTheFirstBufferAndLongOnes) {
  for (size_t n : {0u, 1u, 254u, 255u, 256u, 257u, 511u, 512u, 10000u}) {
    std::string expected(n, 'x');
    EXPECT_EQ(cm_format_string("%s", expected.c_str()), expected) << n;
  }
  EXPECT_EQ(cm_format_string("%d-%s-%05.1f", 42, "ab", 3.14159), "42-ab-003.1");
  EXPECT_EQ(cm_format_string(nullptr), "");
}

std::string via_alloc(size_t start, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* out = nullptr;
  cm_vformat_alloc(&out, format, args, start);
  va_end(args);
  std::string result = out ? out : "<null>";
  std::free(out);
  return result;
}

TEST(CmFormat, AllocGrowsUntilTheTextFits) {
  std::string long_text(1000, 'y');
  EXPECT_EQ(via_alloc(16, "%s!", long_text.c_str()), long_text + "!");
  EXPECT_EQ(via_alloc(1, "%d", 7), "7");
}

// Their text goes to logs, files and other programs: a decimal point also under a
// comma-decimal locale.
TEST(CmFormat, NumbersHaveADecimalPointInEveryLocale) {
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.ok()) << comma.error();
  EXPECT_EQ(cm_format_string("%f %g", 6.5, 0.25), "6.500000 0.25");
  EXPECT_EQ(via_alloc(4, "%.1f", 2.5), "2.5");
}

TEST(CmString, CaseAndTrim) {
  EXPECT_EQ(cm_to_lower("AbC-\xC4\xE3"), "abc-\xC4\xE3");  // bytes above 0x7F unchanged
  EXPECT_EQ(cm_to_upper("abc1"), "ABC1");
  struct { const char* in; const char* left; const char* right; const char* both; } cases[] = {
      {"  a b \r\n", "a b \r\n", "  a b", "a b"},
      {" \t\r\n", "", "", ""},
      {"", "", "", ""},
      {"x", "x", "x", "x"},
  };
  for (const auto& c : cases) {
    std::string l = c.in, r = c.in, b = c.in;
    cm_trim_left(l);
    cm_trim_right(r);
    cm_trim(b);
    EXPECT_EQ(l, c.left);
    EXPECT_EQ(r, c.right);
    EXPECT_EQ(b, c.both);
  }
  std::wstring w = L"abc \r\n";
  cm_trim_right_w(w);
  EXPECT_EQ(w, L"abc");
  w = L" \t";
  cm_trim_right_w(w);
  EXPECT_EQ(w, L"");
}

TEST(CmString, SmallPredicates) {
  EXPECT_TRUE(cm_parse_bool("True"));
  EXPECT_TRUE(cm_parse_bool("1"));
  EXPECT_FALSE(cm_parse_bool("yes"));
  EXPECT_FALSE(cm_parse_bool("true "));
  EXPECT_EQ(cm_remove_spaces(" a\tb c "), "a\tbc");
  EXPECT_EQ(cm_remove_spaces(nullptr), "");
  EXPECT_EQ(cm_first_non_empty("", "", "c"), "c");
  EXPECT_EQ(cm_first_non_empty("", "b", "c"), "b");
}

TEST(CmString, CountReplaceSplitJoin) {
  EXPECT_EQ(cm_count_occurrences("aaaa", "aa"), 3);
  EXPECT_EQ(cm_count_occurrences("abc", ""), 0);
  EXPECT_EQ(cm_count_occurrences("abcabc", "bc"), 2);

  struct { const char* text; const char* from; const char* to; const char* out; } replaces[] = {
      {"a/b/c", "/", "\\", "a\\b\\c"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"abc", "", "x", "abc"},
      {"abc", "b", "b", "abc"},
      {"xyxy", "xy", "", ""},
  };
  for (const auto& r : replaces) {
    std::string s = r.text;
    cm_replace_all(s, r.from, r.to);
    EXPECT_EQ(s, r.out) << r.text << " " << r.from;
  }

  struct { const char* text; const char* sep; std::vector<std::string> pieces; } splits[] = {
      {"a,,b", ",", {"a", "", "b"}},
      {"a,", ",", {"a", ""}},
      {"abc", ",", {"abc"}},
      {"", ",", {}},
      {"a::b", "::", {"a", "b"}},
      {"abc", "", {"abc"}},
  };
  for (const auto& s : splits) {
    std::vector<std::string> out{"stale"};
    cm_split(s.text, s.sep, out);
    EXPECT_EQ(out, s.pieces) << s.text;
    if (*s.text && *s.sep) {
      EXPECT_EQ(cm_join(out, s.sep), s.text);
    }
  }
  EXPECT_EQ(cm_join({}, ","), "");
}

TEST(CmString, Copies) {
  char* a = cm_strdup_new("abc");
  EXPECT_STREQ(a, "abc");
  delete[] a;
  EXPECT_EQ(cm_strdup_new(nullptr), nullptr);
  char* b = cm_string_to_new_array("xy");
  EXPECT_STREQ(b, "xy");
  delete[] b;
  std::string target = "old";
  EXPECT_STREQ(cm_assign_cstr(nullptr, target), "");
  EXPECT_STREQ(cm_assign_cstr("new", target), "new");
}

TEST(CmTokenizer, NormalAndReturnDelimiterModes) {
  struct { const char* text; bool keep; std::vector<std::string> tokens; } cases[] = {
      {"a,,b;", false, {"a", "b"}},
      {"a,,b;", true, {"a", ",", ",", "b", ";"}},
      {",,;", false, {}},
      {"", true, {}},
      {"abc", false, {"abc"}},
  };
  for (const auto& c : cases) {
    CCmTokenizer tokenizer(c.text, ",;", c.keep);
    EXPECT_EQ(tokenizer.count(), static_cast<int>(c.tokens.size())) << c.text;
    std::vector<std::string> got;
    std::string token;
    while (tokenizer.has_more()) {
      ASSERT_TRUE(tokenizer.next(token));
      got.push_back(token);
    }
    EXPECT_EQ(got, c.tokens) << c.text << " " << c.keep;
    token = "unchanged";
    EXPECT_FALSE(tokenizer.next(token));
    EXPECT_EQ(token, "unchanged");
    EXPECT_EQ(tokenizer.count(), 0);
  }
  CCmTokenizer null_text(nullptr, nullptr);
  EXPECT_FALSE(null_text.has_more());
}

TEST(CmString, HexToInt) {
  struct { const char* text; uint32_t value; } cases[] = {
      {"0x1A", 26}, {"0XfF", 255}, {"0x", 0}, {"12", 0}, {"0x1G", 0}, {"", 0},
      {"0xFFFFFFFF", 0xFFFFFFFFu}, {"0x123456789", 0x23456789u},
  };
  for (const auto& c : cases) EXPECT_EQ(cm_hex_to_int(c.text), c.value) << c.text;
}

TEST(CmTime, MillisecondsOfDayAndFormattedTime) {
  const int64_t day = 86400000;
  EXPECT_EQ(cm_ms_of_day_utc(19000 * day), 0u);
  EXPECT_EQ(cm_ms_of_day_utc(19001 * day - 1), 86399999u);
  EXPECT_LT(cm_ms_of_day_utc(), 86400000u);

  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(cm_format_time(1633919644, L"%Y-%m-%d %H:%M:%S"), "2021-10-11 02:34:04");
  // Concurrent callers each get their own text.
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::string expected = t % 2 ? "1970-01-01" : "2001-09-09";
      int64_t when = t % 2 ? 0 : 1000000000;
      for (int i = 0; i < 2000; ++i)
        if (cm_format_time(when, L"%Y-%m-%d") != expected) ++wrong;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(CmGuid, FormatAndUniqueness) {
  std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string guid = cm_new_guid_string();
    EXPECT_TRUE(std::regex_match(guid, shape)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
