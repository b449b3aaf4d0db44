// Start-up of the writing board as a process, against the whiteboard started the
// same way in the same run (the baseline):
// - time from the start of the process until its window is shown on the X desktop;
// - resident memory 10 s later, idle.
// Runs on a private Xvfb desktop with openbox and a broker, as the process tests do;
// the board is started as the toolbar starts it, with an owner window's id.
//
//   overlayboard_startup_bench [runs]    (default 3)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/folioboard/tests/bus_peer.h"
#include "bench/folioboard/startup_probe.h"

namespace {

// A plain mapped window in the place of the toolbar's drawing window; 0 on failure.
xcb_window_t makeOwnerWindow(xcb_connection_t* c) {
    if (xcb_connection_has_error(c))
        return 0;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t id = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_map_window(c, id);
    xcb_flush(c);
    return id;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    boardbench::StartupRig rig;
    if (!rig.start())
        return 1;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t owner = makeOwnerWindow(c);
    if (owner == 0) {
        std::fprintf(stderr, "no owner window\n");
        return 1;
    }
    boardtest::BoardProcess folioboard(rig.home());
    boardtest::BoardProcess board(rig.home() + "/writing", false, OVERLAYBOARD_PATH, "overlayboard");
    boardtest::writeFile(board.folder() + "/config/config.xml", boardtest::clientConfigXml("overlayboard"));
    const std::vector<std::string> args{std::to_string(owner), "--processname=overlayboard"};

    std::vector<boardbench::StartupSample> boards, whiteboards;
    for (int i = 0; i < runs; ++i) {
        whiteboards.push_back(boardbench::measureStartup(folioboard, rig.desktop(), "SolvantaVexa-白板"));
        boards.push_back(boardbench::measureStartup(board, rig.desktop(), "simpleBoard", args));
    }
    boardbench::printComparison("folioboard", whiteboards, "overlayboard", boards);
    xcb_disconnect(c);
    return 0;
}
