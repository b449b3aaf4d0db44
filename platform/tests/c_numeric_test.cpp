#include "platform/c_numeric.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "testsupport/comma_locale.h"

namespace {

std::string twoDecimals(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

}  // namespace

// Under a comma-decimal locale of the whole process (as a Qt program has the
// user's), a scope gives only its own thread, and only for its lifetime, the C
// locale's numbers; the rest of the locale stays the user's.
TEST(CNumericScope, GivesItsThreadTheCLocalesNumbersOnly) {
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.ok()) << comma.error();
  ASSERT_EQ(twoDecimals(6.5), "6,50");
  {
    const platform::CNumericScope numbers;
    EXPECT_EQ(twoDecimals(6.5), "6.50");
    EXPECT_EQ(std::strtod("0.25", nullptr), 0.25);
    wchar_t wide[8] = {};
    EXPECT_EQ(std::mbstowcs(wide, "\xE4\xB8\xAD\xE6\x96\x87", 8), 2u) << "UTF-8 text still converts";
    std::string elsewhere;
    std::thread([&] { elsewhere = twoDecimals(6.5); }).join();
    EXPECT_EQ(elsewhere, "6,50");
    {
      const platform::CNumericScope inner;
      EXPECT_EQ(twoDecimals(1.5), "1.50");
    }
    EXPECT_EQ(twoDecimals(6.5), "6.50");
  }
  EXPECT_EQ(twoDecimals(6.5), "6,50");
  EXPECT_EQ(std::strtod("0,25", nullptr), 0.25);
}
