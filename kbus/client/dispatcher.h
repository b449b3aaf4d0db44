#pragma once
// Turns every frame the session thread cuts into calls of the host's callback:
// answers, online-user lists, presence notices, application frames and the
// application-exit notice.
#include "kbus/client/kbus_msg.h"

#include <string>

namespace KBUS {

class KBSession;

void dispatchMsg(KBSession& session, const kbus_requestMsg& frame);

// Whether an application-exit notice with `data` ({"exitCode":N}) calls onAppExit in
// `mode`: 1 always, 2 when the exit code is 0, 3 when it is 1, otherwise never.
// A data text without a readable exit code passes only in mode 1.
bool appExitApplies(int mode, const std::string& data);

}  // namespace KBUS
