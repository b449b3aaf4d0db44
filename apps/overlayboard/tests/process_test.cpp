// overlayboard as a process on a private X desktop with a real broker: the owner
// from the command line, ink from a mouse drag, one instance, and Escape.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include <QColor>
#include <QImage>

#include "apps/folioboard/tests/board_process.h"
#include "apps/folioboard/tests/bus_peer.h"
#include "testsupport/broker_process.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/child_process.h"
#include "testsupport/x_session.h"

namespace {

using testsupport::runTool;
using testsupport::waitUntil;

// A plain mapped window that plays the toolbar's drawing window.
struct OwnerWindow {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_window_t id = 0;
    OwnerWindow() {
        if (xcb_connection_has_error(c))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        id = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(c, id);
        xcb_flush(c);
    }
    ~OwnerWindow() { xcb_disconnect(c); }
    // WM_TRANSIENT_FOR of `window`, 0 when unset.
    xcb_window_t transientFor(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t result = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            result = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        free(reply);
        return result;
    }
    QImage grab() {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const int w = screen->width_in_pixels, h = screen->height_in_pixels;
        auto* reply = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, w, h, ~0u), nullptr);
        QImage image;
        if (reply && xcb_get_image_data_length(reply) >= w * h * 4)
            image = QImage(xcb_get_image_data(reply), w, h, w * 4, QImage::Format_RGB32).copy();
        free(reply);
        return image;
    }
};

TEST(OverlayBoardProcess, OwnedBoardDrawsWhiteInkKeepsOneInstanceAndEndsOnEscape) {
    testsupport::XSession x;
    ASSERT_TRUE(x.start()) << x.error();
    kbusd_test::TempHome home;
    kbusd_test::BrokerProcess broker{home.path() + "/kbusd"};
    ASSERT_TRUE(broker.start());
    boardtest::BoardProcess board(home.path(), false, OVERLAYBOARD_PATH, "overlayboard");
    ASSERT_TRUE(boardtest::writeFile(board.folder() + "/config/config.xml",
                                     boardtest::clientConfigXml("overlayboard")));
    boardtest::Subscriber watcher(home.path(), home.path() + "/watched.txt", {"shared-bussiness-0"});
    ASSERT_TRUE(watcher.ready());

    OwnerWindow owner;
    ASSERT_NE(owner.id, 0u);
    auto desktop = platform::make_x11_desktop_windows();
    ASSERT_TRUE(desktop);
    auto boardWindow = [&]() -> platform::WindowId {
        for (const auto& w : desktop->topLevelWindows())
            if (w.title == "simpleBoard" && w.visible)
                return w.id;
        return 0;
    };

    const pid_t pid =
        board.start({"QT_QPA_PLATFORM=xcb"}, {std::to_string(owner.id), "--processname=overlayboard"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitUntil([&] { return boardWindow() != 0; })) << board.stderrText(pid);
    const platform::WindowId id = boardWindow();
    EXPECT_EQ(owner.transientFor(static_cast<xcb_window_t>(id)), owner.id);
    // The board asks the home application for the user once the bus is up.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& line : watcher.lines())
            if (line.find("homeRequestUserInfo") != std::string::npos)
                return true;
        return false;
    })) << "the board never reached the bus";

    // A second start changes nothing and ends with 0.
    const pid_t second = board.start({"QT_QPA_PLATFORM=xcb"}, {"12345"});
    EXPECT_EQ(board.waitExit(second, 5000), 0);

    // Lower right half of 1920 x 1080: the drawing area spans about y 540..1040.
    const int y = 750;
    ASSERT_EQ(runTool("xdotool", {"mousemove", "1100", std::to_string(y), "mousedown", "1"}), 0);
    for (int px = 1120; px <= 1600; px += 20)
        ASSERT_EQ(runTool("xdotool", {"mousemove", std::to_string(px), std::to_string(y)}), 0);
    ASSERT_EQ(runTool("xdotool", {"mouseup", "1"}), 0);
    int white = 0, checked = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage screen = owner.grab();
            white = checked = 0;
            for (int px = 1150; px <= 1550; px += 25, ++checked) {
                // The pen is thin: look for it a few pixels around the pointer's row.
                bool found = false;
                for (int dy = -6; dy <= 6 && !found; ++dy) {
                    const QColor c = screen.pixelColor(px, y + dy);
                    found = c.red() > 200 && c.green() > 200 && c.blue() > 200;
                }
                white += found;
            }
            return white == checked;
        },
        5000))
        << white << " of " << checked << " stroke pixels are white";

    ASSERT_EQ(runTool("xdotool", {"key", "Escape"}), 0);
    EXPECT_EQ(board.waitExit(pid, 10000), 0);
}

}  // namespace
