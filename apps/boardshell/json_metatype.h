#pragma once
// JSON values travel in queued signals between the bus threads and the GUI thread.
#include <QMetaType>

#include <json/value.h>

Q_DECLARE_METATYPE(Json::Value)
