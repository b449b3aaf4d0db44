#include "apps/classbar/src/toolbar/filter/filter_support.h"

#include <json/json.h>

#include <memory>

#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/ipc/mq/toolbar_messages.h"
#include "apps/classbar/src/toolbar/util/json_template.h"

namespace filter_support {

Json::Value parseData(const QString& data) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const std::string text = data.toStdString();
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors) || !value.isObject())
    return Json::Value(Json::objectValue);
  return value;
}

std::string member(const Json::Value& value, const char* name) {
  const Json::Value& m = value[name];
  return m.isString() ? m.asString() : std::string();
}

void usage(const char* eventId, const std::string& oid) {
  MqClientManager::instance().sendDataCollect(eventId, kToolbarModuleId, oid);
}

void publish(const char* type, const std::string& data, int replyFlag) {
  MqClientManager::instance().sendBusinessMsg(type, data, kSharedTopic, replyFlag);
}

std::string penOid(const PenEraserState& s) {
  return fillJsonTemplate("{\"type\":%1,\"thickness\":%2,\"color\":%3}",
                          {s.type, s.thicknessIndex, static_cast<long long>(s.color)});
}

}  // namespace filter_support
