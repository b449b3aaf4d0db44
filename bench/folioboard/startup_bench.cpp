// Start-up of the whiteboard as a process, against the board gallery started the
// same way (the baseline: one board view, no bus, no single-instance guard):
// - time from the start of the process until its window is shown on the X desktop;
// - resident memory 10 s later, idle.
// Runs on a private Xvfb desktop with openbox and a broker, as the process tests do.
//
//   folioboard_startup_bench [runs]    (default 3)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "apps/folioboard/tests/board_process.h"
#include "bench/folioboard/startup_probe.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/broker_process.h"
#include "testsupport/x_session.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    testsupport::XSession x;
    if (!x.start()) {
        std::fprintf(stderr, "no X desktop: %s\n", x.error().c_str());
        return 1;
    }
    auto desktop = platform::make_x11_desktop_windows();
    kbusd_test::TempHome home;
    kbusd_test::BrokerProcess broker(home.path() + "/kbusd");
    if (!desktop || !broker.start()) {
        std::fprintf(stderr, "no desktop windows or no broker\n");
        return 1;
    }
    boardtest::BoardProcess folioboard(home.path());
    boardtest::BoardProcess gallery(home.path() + "/gallery", false, BOARD_GALLERY_PATH, "board_gallery");

    std::vector<boardbench::StartupSample> boards, galleries;
    for (int i = 0; i < runs; ++i) {
        galleries.push_back(boardbench::measureStartup(gallery, *desktop, "Board gallery"));
        boards.push_back(boardbench::measureStartup(folioboard, *desktop, "SolvantaVexa-白板"));
    }
    const double bMs = boardbench::meanShownMs(boards), gMs = boardbench::meanShownMs(galleries);
    const double bRss = boardbench::meanRssKb(boards), gRss = boardbench::meanRssKb(galleries);
    std::printf("runs: %d each, alternating\n", runs);
    std::printf("%-14s %14s %16s\n", "program", "shown (ms)", "idle RSS (MiB)");
    std::printf("%-14s %14.0f %16.1f\n", "board_gallery", gMs, gRss / 1024);
    std::printf("%-14s %14.0f %16.1f\n", "folioboard", bMs, bRss / 1024);
    std::printf("folioboard / board_gallery: start-up %.2fx, idle memory %.2fx\n", bMs / gMs, bRss / gRss);
    broker.stop();
    return 0;
}
