#pragma once
// The data texts of the messages the focus tool publishes, built from fixed
// templates. Inserted values are JSON-escaped (and, inside the script of "execjs",
// escaped again for its single-quoted script string), so a value with a quote, a
// backslash or an apostrophe still gives valid JSON; ordinary values give the
// templates' bytes unchanged.
#include <string>

namespace spotlight {

inline constexpr const char* kOwnTopic = "spotlight-bussiness0";
inline constexpr const char* kSharedTopic = "shared-bussiness-0";
inline constexpr const char* kBoardPageTopic = "eboard-bussiness0";
inline constexpr const char* kUsageTopic = "kernelservice-bussiness0";
// The usage collector's module id of the focus tool.
inline constexpr const char* kFocusModuleId = "00000004";

// Toolbar directive codes (type "toolbar" on "spotlight-bussiness0").
enum ToolbarDirective {
  kShowToolbar = 1324,
  kSelectTool = 1326,
  kClearScreen = 1327,
};

// The data of a toolbar directive; empty for a code without one.
std::string toolbarDirectiveData(int code);
// The usage event (type "datacollect").
std::string usageEventData(const std::string& eventid, const std::string& oid);
// The script that asks the whiteboard page to insert a picture (type "execjs").
std::string insertImageData(const std::string& utf8Path, int left, int top, int width,
                            int height);
// A picture for the class as a question (type "toolbar"); `extra` is already JSON
// (members starting with a comma) and goes inside "arg" as it is.
std::string questionData(const std::string& wtype, const std::string& utf8PicPath,
                         const std::string& extra);
// A picture shared with the class (type "toolbar").
std::string sharePictureData(const std::string& utf8PicPath);
// What the e-book viewer is told to zoom (type "ebook"), and the zoom notice (type
// "spotlight"), both on "shared-bussiness-0".
std::string focusZoomInData(int x, int y, int w, int h);
inline constexpr const char* kZoomInData = "{\"directives\":\"ZoomIn\",\"arg\":{}}";

// The text as the content of a single-quoted script string.
std::string scriptStringEscape(const std::string& text);

}  // namespace spotlight
