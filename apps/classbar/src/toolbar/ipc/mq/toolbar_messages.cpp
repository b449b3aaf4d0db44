#include "apps/classbar/src/toolbar/ipc/mq/toolbar_messages.h"

#include "apps/classbar/src/toolbar/util/json_template.h"

std::string toolbarStateMessage(const std::string& word, const PenEraserState& s) {
  static const std::string pattern =
      "{\"directives\":\"%1\",\"arg\":{\t\t\"pen\":{\"type\":%2,\"thicknessIndex\":%3,"
      "\"thickness\":%4,\"color\":%5,\"colorWeb\":\"%6\"},\t\t\"eraser\":{\"width\":%7,"
      "\"height\":%8,\"index\":%9}}}";
  return fillJsonTemplate(pattern, {word, s.type, s.thicknessIndex, s.thickness,
                                    static_cast<long long>(s.color), s.colorWeb, s.eraserWidth,
                                    s.eraserHeight, s.eraserIndex});
}

std::string usageEvent(const std::string& eventId, const std::string& moduleId,
                       const std::string& oid) {
  return fillJsonTemplate(
      "{\"type\":\"trigger\",\"eventid\":\"%1\",\"moduleid\":\"%2\",\"ext\":\"\",\"oid\":\"%3\"}",
      {eventId, moduleId, oid});
}
