#pragma once
// The single log front end of the bus client and the broker. Every line is echoed to
// the debugger output, filtered by the print threshold, prefixed with the process's
// bus tag and written through the levelled logger into "log/<program>.log" beside
// the program. Levels: 2 error, 4 warning, 8 info, 16 verbose, 32 debug.
#include "kbus/client/text_helpers.h"

#include <string>

namespace KBUS {

enum BusLogLevel { kLogError = 2, kLogWarn = 4, kLogInfo = 8, kLogVerbose = 16, kLogDebug = 32 };

void busLog(int level, const std::string& text, const std::string& tag = std::string());
void busDebugEcho(const std::string& text, const std::string& tag = std::string());
void setBusLogTag(const std::string& tag);
void setBusLogThreshold(int level);
void setBusLogReport(int value);
int busLogThreshold();
// Opens the process's log file with the level mask for `level` (32, 16, or up to 8)
// and binds the writer; any other level opens nothing. False when nothing was opened.
bool configureBusLog(int level);
void busLogClose();

// True when a line of this level reaches the log file or the debugger output; lines
// that reach neither are not formatted at all.
bool busLogWanted(int level);

// busLog with "%1%" placeholders.
template <typename... Args>
void busLogF(int level, const std::string& pattern, const Args&... args) {
  if (busLogWanted(level)) busLog(level, kfmt(pattern, args...));
}

}  // namespace KBUS
