#pragma once
// What the broker does with the frames it receives: the login check of a
// connection's first frame, the dispatcher of every later frame, and one handler
// per control request (each in its own file).
#include <string>

#include "kbus/client/kbus_msg.h"

namespace kbusd {

class KBBrokerSession;
class KBConnection;

// The login check of a connection's first frame (`text`, the frame's bytes). 0 when
// accepted (the connection's client id is then set), else 13, 14 or 23. The answer
// has been sent in every case.
int handleLogin(KBConnection& connection, const std::string& text);
void sendLoginAck(KBConnection& connection, const std::string& msgId, const std::string& destId,
                  int result, const std::string& desc);

// Dispatches one frame of a registered connection (input worker). False when the
// frame type has no handler.
bool handleClientMsg(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame);

void handleLogout(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame);
void handleSubscribe(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame);
void handleUnsubscribe(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame);
void handleRequestOnlineUsers(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame);
void handleRequestPersistentTopic(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame);
void handleKeepAlive(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame);
// An application frame: the arrival answer when it asks for one, then routing.
void handleBusinessMsg(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame);

// The common answer (type 1000, source "KBSRV") to a request of the session's
// client, written to the session's connection.
void sendAck(KBBrokerSession& session, const std::string& topic, const std::string& msgId,
             int headType, const std::string& destId, int result, const std::string& desc);

}  // namespace kbusd
