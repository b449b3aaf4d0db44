#pragma once
// Start-up of a board program as a process, for the start-up benchmarks: the time
// from the start of the process until its window is shown on the X desktop, and
// its resident memory after a while idle, on a private Xvfb desktop with openbox
// and a broker, as the process tests run.
#include <memory>
#include <string>
#include <vector>

#include "apps/folioboard/tests/board_process.h"
#include "platform/desktop/desktop_windows.h"
#include "testsupport/broker_process.h"
#include "testsupport/x_session.h"

namespace boardbench {

struct StartupSample {
    double shownMs = -1;  // -1: not shown within 30 s
    long rssKb = -1;
};

// The desktop and the broker the programs start on.
class StartupRig {
 public:
    // False, with a line on stderr, when something did not come up.
    bool start();
    platform::DesktopWindows& desktop() { return *desktop_; }
    const std::string& home() const { return home_.path(); }

 private:
    testsupport::XSession x_;
    kbusd_test::TempHome home_;
    kbusd_test::BrokerProcess broker_{home_.path() + "/kbusd"};
    std::unique_ptr<platform::DesktopWindows> desktop_;
};

// Starts the program (on the X display, with `args`), waits until a visible window
// titled `title` is listed, then `idleSeconds` idle; ends it with SIGTERM.
StartupSample measureStartup(boardtest::BoardProcess& program, platform::DesktopWindows& desktop,
                             const std::string& title, const std::vector<std::string>& args = {},
                             int idleSeconds = 10);

// The means of both programs and their ratios, as a small table on stdout.
void printComparison(const std::string& baseline, const std::vector<StartupSample>& baselineSamples,
                     const std::string& program, const std::vector<StartupSample>& programSamples);

}  // namespace boardbench
