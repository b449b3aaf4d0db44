#include "slidehud/json11.h"

#include <gtest/gtest.h>

#include <climits>

using json11::Json;

namespace {

Json parseOk(const std::string& text) {
  std::string err = "stale";
  Json j = Json::parse(text, err);
  EXPECT_EQ(err, "") << text;
  return j;
}

// Every accessor on every kind of value: what is not of the asked kind reads as the
// neutral value instead of failing.
TEST(Json11, AccessorsReadNeutralValuesForOtherKinds) {
  struct Row {
    const char* text;
    Json::Type type;
    bool asBool;
    const char* asString;
    double asNumber;
    int asInt;
  };
  const Row rows[] = {
      {"true", Json::BOOL, true, "", 0, 0},
      {"false", Json::BOOL, false, "", 0, 0},
      {"\"true\"", Json::STRING, false, "true", 0, 0},
      {"\"3\"", Json::STRING, false, "3", 0, 0},
      {"1", Json::NUMBER, false, "", 1, 1},
      {"0", Json::NUMBER, false, "", 0, 0},
      {"78", Json::NUMBER, false, "", 78, 78},
      {"2.9", Json::NUMBER, false, "", 2.9, 2},
      {"-2.9", Json::NUMBER, false, "", -2.9, -2},
      {"1e3", Json::NUMBER, false, "", 1000, 1000},
      {"1e20", Json::NUMBER, false, "", 1e20, INT_MAX},
      {"-1e20", Json::NUMBER, false, "", -1e20, INT_MIN},
      {"18446744073709551615", Json::NUMBER, false, "", 18446744073709551615.0, INT_MAX},
      {"null", Json::NUL, false, "", 0, 0},
      {"[1]", Json::ARRAY, false, "", 0, 0},
      {"{\"a\": true}", Json::OBJECT, false, "", 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const Json j = parseOk(r.text);
    EXPECT_EQ(j.type(), r.type);
    EXPECT_EQ(j.bool_value(), r.asBool);
    EXPECT_EQ(j.string_value(), r.asString);
    EXPECT_DOUBLE_EQ(j.number_value(), r.asNumber);
    EXPECT_EQ(j.int_value(), r.asInt);
  }
}

TEST(Json11, MembersAndElements) {
  const Json doc = parseOk(R"({"data": {"pageIndex": 3, "times": "2"}, "list": [true, "x"]})");
  EXPECT_EQ(doc["data"]["pageIndex"].int_value(), 3);
  EXPECT_EQ(doc["data"]["times"].string_value(), "2");
  EXPECT_TRUE(doc["data"]["missing"].is_null());
  EXPECT_TRUE(doc["missing"]["deeper"].is_null());
  EXPECT_TRUE(doc["list"]["a"].is_null()) << "an array has no members";
  EXPECT_TRUE(doc["data"]["times"]["x"].is_null()) << "a string has no members";
  EXPECT_TRUE(doc["list"][1].is_string());
  EXPECT_TRUE(doc["list"][2].is_null());
  EXPECT_TRUE(doc["data"][0].is_null()) << "an object has no elements";
  EXPECT_EQ(doc["list"].array_items().size(), 2u);
  EXPECT_TRUE(doc["list"].object_items().empty());

  const Json::object members = doc["data"].object_items();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members.at("pageIndex").int_value(), 3);

  // A member outlives the document it came from.
  Json kept;
  {
    const Json temp = parseOk(R"({"k": {"v": "still here"}})");
    kept = temp["k"];
  }
  EXPECT_EQ(kept["v"].string_value(), "still here");
}

TEST(Json11, ParseRefusesWhatIsNotStandardJson) {
  const char* bad[] = {
      "",
      "   ",
      "{\"a\": 1} // note",
      "/* note */ {\"a\": 1}",
      "{'a': 1}",
      "{\"a\": 1} x",
      "{\"a\": 1,}",
      "[1,,2]",
      "{a: 1}",
      "NaN",
      "{\"a\": \"unterminated}",
      "presentShow",
  };
  for (const char* text : bad) {
    std::string err;
    const Json j = Json::parse(text, err);
    EXPECT_FALSE(err.empty()) << "accepted: " << text;
    EXPECT_EQ(err.find('\n'), std::string::npos) << "the reason is one line of a log: " << err;
    EXPECT_TRUE(j.is_null()) << text;
  }

  // Any value may stand at the top; whitespace around it and a later duplicate key are fine.
  EXPECT_EQ(parseOk(" 42 \n").int_value(), 42);
  EXPECT_EQ(parseOk(R"({"a": 1, "a": 2})")["a"].int_value(), 2);
  EXPECT_EQ(parseOk(R"({"t": "\u5f00\u59cb"})")["t"].string_value(), "开始");
  EXPECT_EQ(parseOk("{\"t\": \"翻页\"}")["t"].string_value(), "翻页");

  // Nesting deep enough to exhaust a stack is refused, not followed.
  std::string deep(100000, '[');
  std::string err;
  EXPECT_TRUE(Json::parse(deep, err).is_null());
  EXPECT_FALSE(err.empty());
}

TEST(Json11, DumpWritesCompactFormInKeyOrder) {
  struct Row {
    Json value;
    const char* text;
  };
  const Row rows[] = {
      {Json(), "null"},
      {Json(true), "true"},
      {Json(78), "78"},
      {Json(-5), "-5"},
      {Json(1.5), "1.5"},
      {Json(1.0), "1"},
      {Json("a\"b\\c\n\t\x01"), R"("a\"b\\c\n\t\u0001")"},
      {Json("退出"), "\"退出\""},
      {Json(Json::array{1, "x", nullptr}), R"([1, "x", null])"},
      {Json(Json::object{{"cmdLine", "goBack"}}), R"({"cmdLine": "goBack"})"},
      {Json(Json::object{{"data", Json::object{{"pageIndex", "3"}}}, {"cmdLine", "goToPage"}}),
       R"({"cmdLine": "goToPage", "data": {"pageIndex": "3"}})"},
      {Json(Json::object{{"b", 1}, {"a", Json::object{}}, {"c", Json::array{}}}), R"({"a": {}, "b": 1, "c": []})"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.value.dump(), r.text);
    std::string err;
    EXPECT_EQ(Json::parse(r.value.dump(), err), r.value) << r.text;
  }

  // A parsed document is written back sorted, with its members unchanged.
  EXPECT_EQ(parseOk(R"({"z":false,"bLeft":true,"port1":"5001"})").dump(),
            R"({"bLeft": true, "port1": "5001", "z": false})");
}

TEST(Json11, EqualityComparesValues) {
  EXPECT_EQ(Json(1), Json(1.0));
  EXPECT_EQ(parseOk("{\"a\": [1, 2]}"), Json(Json::object{{"a", Json::array{1, 2.0}}}));
  EXPECT_NE(Json(1), Json(true));
  EXPECT_NE(Json("1"), Json(1));
  EXPECT_NE(Json(), Json(false));
  EXPECT_NE(parseOk("{\"a\": 1}"), parseOk("{\"b\": 1}"));
  EXPECT_NE(parseOk("[1, 2]"), parseOk("[1]"));
}

}  // namespace
