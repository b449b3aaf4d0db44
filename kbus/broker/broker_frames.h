#pragma once
// The frames the broker writes on its own: besides the common answer of the shared
// builders, the online-users list and the presence notices. All carry protocol
// "0201", reply and qos 0, and a head with source "KBSRV".
#include <string>
#include <vector>

#include "kbus/client/kbus_msg.h"

namespace kbusd {

// Type 1005 on "T000" with the request's message id: one clientId entry per id.
KBUS::kbus_requestMsg createOnlineUsersAckMsg(const std::string& msgId, const std::string& destId,
                                              const std::vector<std::string>& clientIds);
// Type 1006 on "HeartbeatTopic" with a new message id; result 0 online, 1 offline.
KBUS::kbus_requestMsg createUserOnlineOfflineMsg(const std::string& clientId, int result,
                                                 const std::string& desc);
// Type 1000 answer built with the broker's source id.
KBUS::kbus_requestMsg createBrokerAck(const std::string& topic, const std::string& msgId,
                                      int headType, const std::string& destId, int result,
                                      const std::string& desc);

}  // namespace kbusd
