#pragma once
// The bus's crash filter: on a fatal signal it writes a dump named
// "<prefix>-<YYYYMMDD>-<hhmmss>.dmp" into the current folder, unless a debugger is
// attached. Installing it replaces the host's handlers.
#include <string>

namespace KBUS {

void installCrashHandler(const std::string& prefix);
// The dump name prefix given to installCrashHandler (empty before).
std::string crashDumpPrefix();

}  // namespace KBUS
