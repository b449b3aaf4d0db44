#include "apps/folioboard/src/board_services.h"

#include "apps/boardshell/mq_manager.h"
#include "apps/folioboard/src/single_application.h"

void BoardServices::datacollect(const std::string& eventId, const std::string& moduleId, const std::string& oid,
                                const std::string& ext) {
    MQManager::instance()->datacollect(eventId, moduleId, oid, ext);
}

std::string BoardServices::currentUserId() const { return SingleApplication::currentUserId(); }
