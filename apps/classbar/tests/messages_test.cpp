// The JSON texts the toolbar composes: exact bytes for ordinary values, valid JSON
// whatever the inserted texts hold.
#include <gtest/gtest.h>

#include <json/json.h>

#include <cmath>
#include <memory>

#include "apps/classbar/src/toolbar/ipc/mq/toolbar_messages.h"
#include "apps/classbar/src/toolbar/util/json_template.h"
#include "common/json/cm_json.h"
#include "testsupport/comma_locale.h"

namespace {

bool strictlyValid(const std::string& text, Json::Value* out = nullptr) {
  Json::CharReaderBuilder builder;
  builder["strictRoot"] = true;
  builder["allowComments"] = false;
  builder["failIfExtra"] = true;
  Json::Value value;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const bool ok = reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  if (out) *out = value;
  return ok;
}

TEST(ToolbarMessages, PenStateTextIsExactForOrdinaryValues) {
  PenEraserState s;
  s.type = 4;
  s.thicknessIndex = 1;
  s.thickness = 5.0;
  s.color = 0xFF1C1C;
  s.colorWeb = "#ff1c1c";
  s.eraserWidth = 40;
  s.eraserHeight = 60;
  s.eraserIndex = 2;
  EXPECT_EQ(toolbarStateMessage("pen", s),
            "{\"directives\":\"pen\",\"arg\":{\t\t\"pen\":{\"type\":4,\"thicknessIndex\":1,"
            "\"thickness\":5.000000,\"color\":16718876,\"colorWeb\":\"#ff1c1c\"},\t\t"
            "\"eraser\":{\"width\":40,\"height\":60,\"index\":2}}}");
  s.color = -1;  // written as a signed 64-bit number
  Json::Value v;
  ASSERT_TRUE(strictlyValid(toolbarStateMessage("eraser", s), &v));
  EXPECT_EQ(v["arg"]["pen"]["color"].asInt64(), -1);
}

// The toolbar runs under its user's locale: with a decimal comma too, its pen state
// is a message the programs' strict reader takes, with the width as it was set.
TEST(ToolbarMessages, PenStateReadsTheSameUnderACommaLocale) {
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.ok()) << comma.error();
  PenEraserState s;
  s.thickness = 6.5;
  const std::string text = toolbarStateMessage("pen", s);
  EXPECT_NE(text.find("\"thickness\":6.500000,"), std::string::npos) << text;
  Json::Value v;
  std::string error;
  ASSERT_TRUE(cmjson::parse(text, &v, &error)) << error;
  cmjson::Fields f(v);
  EXPECT_EQ(f.real("arg.pen.thickness", 0, 100), 6.5);
}

TEST(ToolbarMessages, UsageEventIsExactAndStaysValidWithQuotesInTheOid) {
  EXPECT_EQ(usageEvent("00000093", "00000004", ""),
            "{\"type\":\"trigger\",\"eventid\":\"00000093\",\"moduleid\":\"00000004\","
            "\"ext\":\"\",\"oid\":\"\"}");
  Json::Value v;
  const std::string oid = "{a\"b\\c}\n";
  ASSERT_TRUE(strictlyValid(usageEvent("00000002", "00000004", oid), &v));
  EXPECT_EQ(v["oid"].asString(), oid);
  EXPECT_EQ(v.size(), 5u);
}

TEST(JsonTemplate, FillsByPlaceAndKind) {
  struct Case {
    std::string pattern;
    std::string expected;
    std::vector<std::string> texts;  // every value given as a text
  };
  const Case cases[] = {
      // inside strings texts are escaped
      {"{\"a\":\"%1\"}", "{\"a\":\"x\\\"y\"}", {"x\"y"}},
      {"{\"a\":\"%1\"}", "{\"a\":\"C:\\\\d\\t\"}", {"C:\\d\t"}},
      {"{\"a\":\"%1\"}", "{\"a\":\"\\u0001\"}", {"\x01"}},
      // in a number's place a number text stays, anything else becomes a string
      {"{\"n\":%1}", "{\"n\":-12.5}", {"-12.5"}},
      {"{\"n\":%1}", "{\"n\":\"1,\\\"x\\\":2\"}", {"1,\"x\":2"}},
      {"{\"n\":%1}", "{\"n\":\"\"}", {""}},
      // one pass: a value holding a placeholder is not filled again
      {"{\"a\":\"%1\",\"b\":\"%2\"}", "{\"a\":\"%2\",\"b\":\"q\"}", {"%2", "q"}},
      // an escaped quote in the template does not end its string
      {"{\"a\":\"\\\"%1\"}", "{\"a\":\"\\\"v\\\"\"}", {"v\""}},
      // numbered out of order, and reused
      {"[\"%2\",\"%1\",\"%2\"]", "[\"b\",\"a\",\"b\"]", {"a", "b"}},
  };
  for (const Case& c : cases) {
    std::string got;
    if (c.texts.size() == 1) got = fillJsonTemplate(c.pattern, {c.texts[0]});
    else got = fillJsonTemplate(c.pattern, {c.texts[0], c.texts[1]});
    EXPECT_EQ(got, c.expected) << c.pattern;
    EXPECT_TRUE(strictlyValid(got)) << got;
  }
}

TEST(JsonTemplate, NumbersAndFragmentsAsPrintfWouldWriteThem) {
  EXPECT_EQ(fillJsonTemplate("{\"i\":%1,\"d\":%2,\"l\":%3,\"b\":%4,\"s\":\"%5\"}",
                             {42, 3.0, 123456789012LL, true, 7}),
            "{\"i\":42,\"d\":3.000000,\"l\":123456789012,\"b\":true,\"s\":\"7\"}");
  EXPECT_EQ(fillJsonTemplate("{\"d\":%1}", {std::nan("")}), "{\"d\":0.000000}");
  EXPECT_EQ(fillJsonTemplate("{\"a\":1%1}", {JsonArg::raw(",\"k\":\"v\"")}),
            "{\"a\":1,\"k\":\"v\"}");
}

}  // namespace
