// The data of every message the tool sends, byte for byte, and the escaping of
// inserted values.
#include <gtest/gtest.h>
#include <json/json.h>

#include "apps/spotlight/src/spotlight/mq/bus_words.h"

namespace spotlight {
namespace {

bool parses(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  builder["failIfExtra"] = true;
  builder["allowComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

// The value of a single-quoted script string literal starting at text[pos] (the
// quote); npos-terminated on a malformed literal.
bool scriptString(const std::string& text, size_t pos, std::string& value, size_t& end) {
  if (pos >= text.size() || text[pos] != '\'') return false;
  value.clear();
  for (size_t i = pos + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      end = i + 1;
      return true;
    }
    if (c == '\n' || c == '\r') return false;
    if (c == '\\') {
      if (++i >= text.size()) return false;
      switch (text[i]) {
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 'u':
          if (text.compare(i, 5, "u2028") == 0) value += "\xE2\x80\xA8";
          else if (text.compare(i, 5, "u2029") == 0) value += "\xE2\x80\xA9";
          else return false;
          i += 4;
          break;
        default: value += text[i];
      }
    } else {
      value += c;
    }
  }
  return false;
}

TEST(SpotlightWords, OrdinaryValuesGiveTheTemplatesBytes) {
  EXPECT_EQ(toolbarDirectiveData(1324), R"({"directives":"setToolbarVisible","arg":{"visible":1}})");
  EXPECT_EQ(toolbarDirectiveData(1326), R"({"directives":"switchTools","arg":{"tool":"select"}})");
  EXPECT_EQ(toolbarDirectiveData(1327), R"({"directives":"clearScreen","arg":{"from":"focus"}})");
  for (int code : {0, 1323, 1325, 1328, -1324}) EXPECT_EQ(toolbarDirectiveData(code), "") << code;
  EXPECT_EQ(usageEventData("00000031", ""),
            R"({"type":"trigger","eventid":"00000031","moduleid":"00000004","ext":"","oid":""})");
  EXPECT_EQ(insertImageData("/opt/suite/classbar/bin//cache//focus_cut_42.jpg", 540, 293, 300, 200),
            "javascript:window.executePdu('', '{\"sortid\":\"insertImgToWB\",\"path\":"
            "\"/opt/suite/classbar/bin//cache//focus_cut_42.jpg\",\"left\":540,\"top\":293,"
            "\"width\":300,\"height\":200}', false)");
  EXPECT_EQ(questionData("draft", "/p/a.jpg", ",\"draftActionType\":\"saveAnswerSheet\",\"uuid\":\"U\""),
            R"({"directives":"sendQuestion","arg":{"wtype":"draft","picPath":"/p/a.jpg","fullScreen":false,)"
            R"("draftActionType":"saveAnswerSheet","uuid":"U"}})");
  EXPECT_EQ(questionData("all", "/p/a.jpg", ""),
            R"({"directives":"sendQuestion","arg":{"wtype":"all","picPath":"/p/a.jpg","fullScreen":false}})");
  EXPECT_EQ(sharePictureData("/p/截图.jpg"), R"({"directives":"SharePic","arg":{"picPath":"/p/截图.jpg"}})");
  EXPECT_EQ(focusZoomInData(10, 20, -30, 40),
            R"({"directives":"FocusZoomIn","arg":{"x":10,"y":20,"w":-30,"h":40}})");
}

TEST(SpotlightWords, PathsWithQuotesBackslashesAndApostrophesStayValid) {
  const std::string paths[] = {"/home/t/It's \"mine\"/a\\b.jpg", "/tmp/line\nbreak/\xE2\x80\xA8.jpg",
                               "\\'\\\\'", "/tmp/tab\t/x.jpg"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Json::Value root;
    ASSERT_TRUE(parses(questionData("vote", path, ",\"uuid\":\"x\""), root));
    EXPECT_EQ(root["arg"]["picPath"].asString(), path);
    EXPECT_EQ(root["arg"]["uuid"].asString(), "x");
    ASSERT_TRUE(parses(sharePictureData(path), root));
    EXPECT_EQ(root["arg"]["picPath"].asString(), path);

    const std::string script = insertImageData(path, 1, 2, 3, 4);
    const std::string head = "javascript:window.executePdu('', ";
    ASSERT_EQ(script.compare(0, head.size(), head), 0) << script;
    std::string json;
    size_t end = 0;
    ASSERT_TRUE(scriptString(script, head.size(), json, end)) << script;
    EXPECT_EQ(script.substr(end), ", false)");
    ASSERT_TRUE(parses(json, root)) << json;
    EXPECT_EQ(root["path"].asString(), path);
    EXPECT_EQ(root["sortid"].asString(), "insertImgToWB");
    EXPECT_EQ(root["height"].asInt(), 4);
  }
  Json::Value root;
  ASSERT_TRUE(parses(usageEventData("a\"b", "c\\d"), root));
  EXPECT_EQ(root["eventid"].asString(), "a\"b");
  EXPECT_EQ(root["oid"].asString(), "c\\d");
}

}  // namespace
}  // namespace spotlight
