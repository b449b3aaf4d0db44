#pragma once
// What the filters share: reading the page's data, the usage reports and business
// messages they send, and the oid of the pen's usage report.
#include <QString>

#include <json/value.h>

#include <string>

struct PenEraserState;

namespace filter_support {

// The page's data: a JSON object whose members are texts. Anything else reads as
// an object whose members are all empty.
Json::Value parseData(const QString& data);
// A member as text; missing or not a text: "".
std::string member(const Json::Value& value, const char* name);

// A usage report of the toolbar's module.
void usage(const char* eventId, const std::string& oid = std::string());
// A business message on "shared-bussiness-0".
void publish(const char* type, const std::string& data, int replyFlag = 1);

// The pen's usage oid: {"type":..,"thickness":<index>,"color":..}.
std::string penOid(const PenEraserState& state);

}  // namespace filter_support
