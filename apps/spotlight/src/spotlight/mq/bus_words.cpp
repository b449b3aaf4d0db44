#include "apps/spotlight/src/spotlight/mq/bus_words.h"

#include "common/cm_string.h"

namespace spotlight {

std::string toolbarDirectiveData(int code) {
  switch (code) {
    case kShowToolbar:
      return "{\"directives\":\"setToolbarVisible\",\"arg\":{\"visible\":1}}";
    case kSelectTool:
      return "{\"directives\":\"switchTools\",\"arg\":{\"tool\":\"select\"}}";
    case kClearScreen:
      return "{\"directives\":\"clearScreen\",\"arg\":{\"from\":\"focus\"}}";
    default:
      return std::string();
  }
}

std::string usageEventData(const std::string& eventid, const std::string& oid) {
  return "{\"type\":\"trigger\",\"eventid\":\"" + cm_json_escape(eventid) + "\",\"moduleid\":\"" +
         kFocusModuleId + "\",\"ext\":\"\",\"oid\":\"" + cm_json_escape(oid) + "\"}";
}

std::string scriptStringEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      // U+2028 and U+2029 end a line inside a script string.
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string insertImageData(const std::string& utf8Path, int left, int top, int width,
                            int height) {
  const std::string json =
      cm_format_string("{\"sortid\":\"insertImgToWB\",\"path\":\"%s\",\"left\":%d,\"top\":%d,"
                       "\"width\":%d,\"height\":%d}",
                       cm_json_escape(utf8Path).c_str(), left, top, width, height);
  return "javascript:window.executePdu('', '" + scriptStringEscape(json) + "', false)";
}

std::string questionData(const std::string& wtype, const std::string& utf8PicPath,
                         const std::string& extra) {
  return "{\"directives\":\"sendQuestion\",\"arg\":{\"wtype\":\"" + cm_json_escape(wtype) +
         "\",\"picPath\":\"" + cm_json_escape(utf8PicPath) + "\",\"fullScreen\":false" + extra +
         "}}";
}

std::string sharePictureData(const std::string& utf8PicPath) {
  return "{\"directives\":\"SharePic\",\"arg\":{\"picPath\":\"" + cm_json_escape(utf8PicPath) +
         "\"}}";
}

std::string focusZoomInData(int x, int y, int w, int h) {
  return cm_format_string("{\"directives\":\"FocusZoomIn\",\"arg\":{\"x\":%d,\"y\":%d,\"w\":%d,\"h\":%d}}",
                          x, y, w, h);
}

}  // namespace spotlight
