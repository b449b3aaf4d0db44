#pragma once
// SIGINT and SIGTERM end a Qt program's event loop with status 0, on the GUI
// thread: exec() returns and the program cleans up as on any other orderly exit
// (threads joined, files closed, no crash dump). Call once, after the
// QCoreApplication exists; a callback given here runs first (e.g. to leave the bus).
#include <functional>

namespace platform {

void quit_on_termination_signals(std::function<void()> before_quit = {});

}  // namespace platform
