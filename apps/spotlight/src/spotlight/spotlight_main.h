#pragma once
// The focus tool's start: one instance, its folder as the working folder, crash
// dumps, the application log, the focus window, the bus and the command line; then
// the event loop until focus mode ends.
#include <string>

namespace spotlight {

// The single-instance lock's name.
inline constexpr const char* kSpotlightInstanceLock =
    "Orvo_BS_Spotlight_662c07dd-b465-44e1-ae70-3c112d945a6d";

// 0 at a normal end and when another focus tool runs, -1 when the lock cannot be made.
int spotlightMain(int argc, char** argv);

// The switches as one text: the arguments after the program's name, joined by blanks.
std::string joinCommandLine(int argc, char** argv);

// Marks the program as aware of high-DPI screens in the compatibility store.
void setHighDpiCompatFlag();

}  // namespace spotlight
