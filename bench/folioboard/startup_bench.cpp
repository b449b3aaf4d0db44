// Start-up of the whiteboard as a process, against the board gallery started the
// same way (the baseline: one board view, no bus, no single-instance guard):
// - time from the start of the process until its window is shown on the X desktop;
// - resident memory 10 s later, idle.
// Runs on a private Xvfb desktop with openbox and a broker, as the process tests do.
//
//   folioboard_startup_bench [runs]    (default 3)
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bench/folioboard/startup_probe.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    boardbench::StartupRig rig;
    if (!rig.start())
        return 1;
    boardtest::BoardProcess folioboard(rig.home());
    boardtest::BoardProcess gallery(rig.home() + "/gallery", false, BOARD_GALLERY_PATH, "board_gallery");

    std::vector<boardbench::StartupSample> boards, galleries;
    for (int i = 0; i < runs; ++i) {
        galleries.push_back(boardbench::measureStartup(gallery, rig.desktop(), "Board gallery"));
        boards.push_back(boardbench::measureStartup(folioboard, rig.desktop(), "SolvantaVexa-白板"));
    }
    boardbench::printComparison("board_gallery", galleries, "folioboard", boards);
    return 0;
}
