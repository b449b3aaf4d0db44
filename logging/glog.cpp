#include "logging/clog.h"

// The boards' text log: log_0.log ... log_9.log in the folder that is current when
// the program starts.
CLog gLog("./log");
