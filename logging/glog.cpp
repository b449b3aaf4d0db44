#include "logging/clog.h"

// The boards' text log: log_0.log ... log_9.log in the folder that is current when
// the program starts.
CLog gLog("./log");

void gLogLine(int level, std::string text) {
  if (level <= 2) gLog.error("%s", text.c_str());
  else if (level == 4) gLog.warn("%s", text.c_str());
  else gLog.debug("%s", text.c_str());
}
