#pragma once
// Start-up of a board program as a process, for the start-up benchmarks: the time
// from the start of the process until its window is shown on the X desktop, and
// its resident memory after a while idle.
#include <string>
#include <vector>

#include "apps/folioboard/tests/board_process.h"
#include "platform/desktop/desktop_windows.h"

namespace boardbench {

struct StartupSample {
    double shownMs = -1;  // -1: not shown within 30 s
    long rssKb = -1;
};

// Starts the program (on the X display, with `args`), waits until a visible window
// titled `title` is listed, then `idleSeconds` idle; ends it with SIGTERM.
StartupSample measureStartup(boardtest::BoardProcess& program, platform::DesktopWindows& desktop,
                             const std::string& title, const std::vector<std::string>& args = {},
                             int idleSeconds = 10);

double meanShownMs(const std::vector<StartupSample>& samples);
double meanRssKb(const std::vector<StartupSample>& samples);

}  // namespace boardbench
