// overlayboard as a process on a private X desktop with a real broker: a test
// window plays its owner (the toolbar's drawing window), the test plays the
// toolbar and the home application on the bus. The board's controls are found
// by what the screen shows, its window through the X server.
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "apps/folioboard/tests/bus_peer.h"
#include "platform/x11/tests/child_window.h"
#include "platform/x11/tests/test_window.h"
#include "platform/x11/window_ops.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/broker_process.h"
#include "testsupport/child_process.h"
#include "testsupport/eraser_picture.h"
#include "testsupport/hand_encoded.h"
#include "testsupport/hostile_shapes.h"
#include "testsupport/sanitizer_build.h"
#include "testsupport/screen_probe.h"
#include "testsupport/x_session.h"
#include "testsupport/two_pointers.h"
#include "testsupport/xtest_input.h"
#include "testsupport/suite_layout.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::ScreenImage;
using testsupport::ScreenRect;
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
    // The window that has the keyboard.
    xcb_window_t focus() {
        auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t w = reply ? reply->focus : 0;
        free(reply);
        return w;
    }
    // WM_TRANSIENT_FOR of `window`, 0 when unset.
    xcb_window_t transientFor(std::uint64_t window) {
        auto* reply = xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, static_cast<xcb_window_t>(window), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0,
                             1),
            nullptr);
        xcb_window_t result = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            result = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        free(reply);
        return result;
    }
};

// ---- reading the screen ----------------------------------------------------------

struct Box {  // inclusive bounds; empty while right < left
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    int cx() const { return (left + right) / 2; }
    int cy() const { return (top + bottom) / 2; }
    void add(int x, int y) {
        if (empty()) {
            left = right = x;
            top = bottom = y;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    Box grown(int d) const { return {left - d, top - d, right + d, bottom + d}; }
};

Box boxOf(const ScreenRect& r) { return {r.x, r.y, r.x + r.width - 1, r.y + r.height - 1}; }

int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xff); }
bool isWhite(std::uint32_t p) { return channel(p, 16) > 230 && channel(p, 8) > 230 && channel(p, 0) > 230; }
// The board's red, #FF2121.
bool isRed(std::uint32_t p) { return channel(p, 16) > 215 && channel(p, 8) < 80 && channel(p, 0) < 80; }
bool isInk(std::uint32_t p) { return isWhite(p) || isRed(p); }
// Lighter than the board's dark green and its tool bar, without being red: the
// disc behind a checked colour button.
bool isLit(std::uint32_t p) { return channel(p, 16) >= 40 && channel(p, 8) >= 70; }
// The board's page, #003A36.
bool isPage(std::uint32_t p) {
    return channel(p, 16) < 12 && std::abs(channel(p, 8) - 0x3a) < 12 && std::abs(channel(p, 0) - 0x36) < 12;
}

template <typename Match>
int count(const ScreenImage& s, const Box& area, Match match) {
    int n = 0;
    for (int y = std::max(0, area.top); y <= std::min(s.height - 1, area.bottom); ++y)
        for (int x = std::max(0, area.left); x <= std::min(s.width - 1, area.right); ++x)
            n += match(s.at(x, y));
    return n;
}

// The runs of neighbouring columns of `area` that hold matching pixels, left to
// right, each as the box of its matching pixels.
template <typename Match>
std::vector<Box> blobs(const ScreenImage& s, const Box& area, Match match) {
    std::vector<Box> found;
    Box current;
    int lastColumn = -100;
    for (int x = std::max(0, area.left); x <= std::min(s.width - 1, area.right); ++x) {
        for (int y = std::max(0, area.top); y <= std::min(s.height - 1, area.bottom); ++y) {
            if (!match(s.at(x, y)))
                continue;
            if (x > lastColumn + 3 && !current.empty()) {
                found.push_back(current);
                current = Box();
            }
            current.add(x, y);
            lastColumn = x;
        }
    }
    if (!current.empty())
        found.push_back(current);
    return found;
}

// What a collapsed board leaves on the screen within `rows` (at the screen's right
// edge): the box of the pixels that `background(x, y, pixel)` does not account for.
// Only its side tab may be there: near the edge, three or more times as tall as it
// is wide, with nothing of the page.
template <typename Background>
Box leftOnScreen(const ScreenImage& s, const Box& rows, Background background) {
    Box shown;
    for (int y = rows.top; y <= rows.bottom; ++y)
        for (int x = rows.left; x <= rows.right; ++x)
            if (!background(x, y, s.at(x, y)))
                shown.add(x, y);
    return shown;
}
bool onlyATab(const ScreenImage& s, const Box& rows, const Box& shown) {
    return !shown.empty() && shown.right >= s.width - 60 && shown.height() >= 3 * shown.width() &&
           count(s, rows, isPage) == 0;
}

// Along the row y, the share of the sample columns between x0 and x1 that have a
// matching pixel within a few pixels above or below (the pen is thin).
template <typename Match>
double inkAlong(const ScreenImage& s, int x0, int x1, int y, Match match) {
    int hit = 0, all = 0;
    for (int x = x0; x <= x1; x += 10, ++all)
        hit += count(s, Box{x, y - 6, x, y + 6}, match) > 0;
    return all ? double(hit) / all : 0;
}

// ---- the board without a compositor -------------------------------------------------

// The desktop's colour in these tests: the clear pixels of a translucent window that
// no compositor blends show black over it.
constexpr std::uint32_t kDesktop = 0x4a6e8c;
bool isDesktop(std::uint32_t p) {
    return std::abs(channel(p, 16) - 0x4a) < 8 && std::abs(channel(p, 8) - 0x6e) < 8 && std::abs(channel(p, 0) - 0x8c) < 8;
}
bool isBlack(std::uint32_t p) { return channel(p, 16) < 40 && channel(p, 8) < 40 && channel(p, 0) < 40; }

// The black pixels in the four 12-pixel corners of the rectangle r (the board's rounded
// corners).
int blackCorners(const ScreenImage& s, const ScreenRect& r) {
    const int d = 12, right = r.x + r.width - 1, bottom = r.y + r.height - 1;
    int n = 0;
    for (const Box& b : {Box{r.x, r.y, r.x + d - 1, r.y + d - 1}, Box{right - d + 1, r.y, right, r.y + d - 1},
                         Box{r.x, bottom - d + 1, r.x + d - 1, bottom}, Box{right - d + 1, bottom - d + 1, right, bottom}})
        n += count(s, b, isBlack);
    return n;
}

// Whether the X server cuts the window down to a shape of its own.
bool boundingShaped(xcb_connection_t* c, std::uint64_t window) {
    xcb_shape_query_extents_reply_t* r =
        xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, static_cast<xcb_window_t>(window)), nullptr);
    const bool shaped = r && r->bounding_shaped;
    free(r);
    return shaped;
}

// ---- the pointer -------------------------------------------------------------------

void click(int x, int y) {
    ASSERT_EQ(runTool("xdotool", {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}), 0);
}

// A step every 10 ms (a sanitized board's four times as long), so that the board, which
// times each sample when it handles it, has handled one before the next comes: steps
// that wait to be handled together read as a fast motion, whose ink the engine thins.
void drag(int x0, int y0, int x1, int y1) {
    ASSERT_EQ(runTool("xdotool", {"mousemove", std::to_string(x0), std::to_string(y0), "mousedown", "1"}), 0);
    const int steps = std::max(1, std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 30);
    for (int i = 1; i <= steps; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * testsupport::kSanitizerSlowdown));
        ASSERT_EQ(runTool("xdotool", {"mousemove", std::to_string(x0 + (x1 - x0) * i / steps),
                                      std::to_string(y0 + (y1 - y0) * i / steps)}),
                  0);
    }
    ASSERT_EQ(runTool("xdotool", {"mouseup", "1"}), 0);
}

// ---- the rig -----------------------------------------------------------------------

class OverlayBoardProcess : public ::testing::Test {
 protected:
    void SetUp() override {
        ASSERT_TRUE(x.start()) << x.error();
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ASSERT_TRUE(broker.start());
        // The program from a folder of its own, with a bus configuration for the test broker.
        fs::create_directories(folder + "/config");
        testsupport::copyProgram(OVERLAYBOARD_PATH, folder);
        ASSERT_TRUE(boardtest::writeFile(folder + "/config/config.xml", boardtest::clientConfigXml("overlayboard")));
        watcher = std::make_unique<boardtest::Subscriber>(home.path(), home.path() + "/watched.txt",
                                                          std::vector<std::string>{kShared, kReports});
        ASSERT_TRUE(watcher->ready());
        owner = std::make_unique<OwnerWindow>();
        ASSERT_NE(owner->id, 0u);
        desktop = platform::make_x11_desktop_windows();
        ASSERT_TRUE(desktop);
    }

    void TearDown() override {
        if (HasFailure() && !screen.empty()) {
            // In the test's working folder: the home goes with the test.
            const std::string shot = fs::absolute("overlayboard_process_failure.ppm").string();
            screen.savePpm(shot);
            std::printf("the last screen grab: %s\n", shot.c_str());
        }
        // What the boards printed and logged goes with it (their folder is the temporary home's).
        if (HasFailure()) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(folder, ec)) {
                const std::string name = e.path().filename().string();
                if (name.rfind("out-", 0) == 0 || name.rfind("log_", 0) == 0)
                    fs::copy_file(e.path(), fs::absolute("board-" + name), fs::copy_options::overwrite_existing, ec);
            }
        }
    }

    bool start(ChildProcess& board, const std::vector<std::string>& args) {
        static int serial = 0;
        return board.start(folder + "/overlayboard", args, folder + "/out-" + std::to_string(++serial) + ".txt",
                           folder);
    }
    std::string ownerArg() const { return std::to_string(owner->id); }

    std::vector<platform::WindowId> boardWindows() {
        std::vector<platform::WindowId> ids;
        for (const auto& w : desktop->topLevelWindows())
            if (w.title == "simpleBoard" && w.visible)
                ids.push_back(w.id);
        return ids;
    }
    platform::WindowId shownBoard() {
        const auto ids = boardWindows();
        return ids.size() == 1 ? ids[0] : 0;
    }

    const ScreenImage& grab() { return screen = testsupport::grabScreen(); }

    // The tool bar's controls as the screen shows them within the board's `area`:
    // the red pen is the only red on the board; the slide-to-clear handle is the
    // first white shape of that row and the eraser the first one right of the red pen.
    struct InkControls {
        Box red, row, handle, eraser;
    };
    bool findInkControls(const Box& area, InkControls* found) {
        if (!waitUntil([&] { return blobs(grab(), area, isRed).size() == 1; }))
            return false;
        InkControls c;
        c.red = blobs(screen, area, isRed)[0];
        c.row = Box{area.left, c.red.cy() - 2 * c.red.height(), area.right, c.red.cy() + 2 * c.red.height()};
        const auto rowShapes = blobs(screen, c.row, isWhite);
        if (rowShapes.size() < 3u)
            return false;
        c.handle = rowShapes.front();
        for (const Box& b : rowShapes)
            if (c.eraser.empty() && b.left > c.red.right)
                c.eraser = b;
        *found = c;
        return !c.eraser.empty();
    }

    // The board started and at rest, its controls found and its red pen checked
    // (a checked colour button sits on a light disc; `halfLit` lies between the
    // disc's lit pixels checked and unchecked).
    struct RedPenBoard {
        ScreenRect r;
        InkControls controls;
        Box redButton;
        int halfLit = 0;
        // The page above the tool bar's row, within the board's frame and right of its side tab.
        Box page() const { return Box{r.x + r.width / 10, r.y + 16, r.x + r.width - 17, controls.row.top - 1}; }
    };
    void startWithTheRedPen(ChildProcess& board, RedPenBoard* b) {
        ASSERT_TRUE(start(board, {ownerArg()}));
        ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; }))
            << boardWindows().size() << " boards shown, the board " << (board.running() ? "runs" : "ended") << "\n"
            << board.output();
        b->r = atRest(shownBoard());
        ASSERT_TRUE(findInkControls(boxOf(b->r), &b->controls));
        const Box& red = b->controls.red;
        b->redButton = red.grown(std::max(red.width(), red.height()) / 2);
        const Box& button = b->redButton;
        const int unlit = count(screen, button, isLit);
        click(red.cx(), red.cy());
        ASSERT_TRUE(waitUntil([&] { return count(grab(), button, isLit) > unlit + button.width() * button.height() / 4; },
                              5000))
            << "red button checked";
        b->halfLit = (unlit + count(screen, button, isLit)) / 2;
    }

    // The window's rectangle once it has stayed put for longer than a slide takes
    // (200 ms): on a busy machine the slide's steps come far apart, and a look in
    // between sees the board still on its way.
    ScreenRect atRest(platform::WindowId id) {
        ScreenRect last = testsupport::windowRect(id);
        auto since = std::chrono::steady_clock::now();
        waitUntil([&] {
            const ScreenRect now = testsupport::windowRect(id);
            if (now.x != last.x || now.y != last.y || now.width != last.width || now.height != last.height) {
                last = now;
                since = std::chrono::steady_clock::now();
                return false;
            }
            return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(300);
        }, 5000);
        return last;
    }

    // The received bus lines that hold every one of `parts`.
    size_t busLines(const std::vector<std::string>& parts) {
        size_t n = 0;
        for (const auto& line : watcher->lines()) {
            bool all = true;
            for (const auto& part : parts)
                all = all && line.find(part) != std::string::npos;
            n += all;
        }
        return n;
    }
    bool say(const std::string& type, const std::string& json) {
        return boardtest::publish(home.path(), kShared, type, json);
    }

    static constexpr const char* kShared = "shared-bussiness-0";
    static constexpr const char* kReports = "kernelservice-bussiness0";
    testsupport::XSession x;
    kbusd_test::TempHome home;
    kbusd_test::BrokerProcess broker{home.path() + "/kbusd"};
    std::string folder = home.path() + "/overlayboard";
    std::unique_ptr<boardtest::Subscriber> watcher;
    std::unique_ptr<OwnerWindow> owner;
    std::unique_ptr<platform::DesktopWindows> desktop;
    ScreenImage screen;
};

TEST_F(OverlayBoardProcess, OneBoardPerUserAlsoAfterTheFirstWasKilled) {
    // A later start ends with 0 and leaves the running board as it was.
    auto secondStartChangesNothing = [&](platform::WindowId id) {
        const ScreenRect before = testsupport::windowRect(id);
        ChildProcess second;
        ASSERT_TRUE(start(second, {"12345"}));
        EXPECT_EQ(second.waitExit(), 0) << second.output();
        EXPECT_EQ(boardWindows(), std::vector<platform::WindowId>{id});
        const ScreenRect after = testsupport::windowRect(id);
        EXPECT_EQ(std::vector<int>({after.x, after.y, after.width, after.height}),
                  std::vector<int>({before.x, before.y, before.width, before.height}));
        EXPECT_EQ(owner->transientFor(id), owner->id);
    };

    ChildProcess first;
    ASSERT_TRUE(start(first, {ownerArg(), "--processname=overlayboard"}));
    ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << first.output();
    const platform::WindowId id = shownBoard();
    EXPECT_EQ(owner->transientFor(id), owner->id);
    const ScreenRect r = testsupport::windowRect(id);
    EXPECT_GT(r.x + r.width / 2, 1920 / 2);  // the lower right half
    EXPECT_GT(r.y + r.height / 2, 1080 / 2);
    // Above its owner, also when the owner is raised.
    ASSERT_EQ(runTool("xdotool", {"windowraise", ownerArg()}), 0);
    auto aboveOwner = [&] {
        int board = -1, below = -1, at = 0;
        for (const auto& w : desktop->topLevelWindows()) {  // topmost first
            if (w.id == id)
                board = at;
            if (w.id == owner->id)
                below = at;
            ++at;
        }
        return board >= 0 && below > board;
    };
    EXPECT_TRUE(waitUntil(aboveOwner, 3000));
    // On the bus, it asks the home application for the user.
    ASSERT_TRUE(waitUntil([&] { return busLines({"homeRequestUserInfo"}) == 1; })) << first.output();
    secondStartChangesNothing(id);

    // Killed, it leaves its lock file and socket behind; the next start takes over.
    first.kill();
    ASSERT_TRUE(waitUntil([&] { return boardWindows().empty(); }));
    ChildProcess next;
    ASSERT_TRUE(start(next, {ownerArg(), "--processname=overlayboard"}));
    ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << next.output();
    const platform::WindowId nextId = shownBoard();
    EXPECT_EQ(owner->transientFor(nextId), owner->id);
    ASSERT_TRUE(waitUntil([&] { return busLines({"homeRequestUserInfo"}) == 2; })) << next.output();
    secondStartChangesNothing(nextId);

    // A press on the board (its drag strip) gives it the keyboard, and Escape ends it.
    const ScreenRect nr = testsupport::windowRect(nextId);
    click(nr.x + nr.width / 2, nr.y + nr.height - 8);
    EXPECT_TRUE(waitUntil([&] { return owner->focus() == nextId; }, 5000)) << "the board has not the keyboard";
    ASSERT_EQ(runTool("xdotool", {"key", "Escape"}), 0);
    EXPECT_EQ(next.waitExit(), 0) << next.output();
}

TEST_F(OverlayBoardProcess, InkToolBarAndSideTabThenTheHomeApplicationEndsIt) {
    ChildProcess board;
    ASSERT_TRUE(start(board, {ownerArg(), "--processname=overlayboard"}));
    ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << board.output();
    const platform::WindowId id = shownBoard();
    // The home application answers the board's request for the user.
    ASSERT_TRUE(waitUntil([&] { return busLines({"homeRequestUserInfo"}) == 1; })) << board.output();
    ASSERT_TRUE(say("home", R"({"directives":"homeResponseUserInfo","arg":{"userInfo":{"uid":"u-23","sso_tgt":"t"}}})"));
    ASSERT_TRUE(waitUntil([&] { return busLines({"00000001", "0000001A", "u-23"}) == 1; }));

    // The controls as the screen shows them; the side tab's arrow is the white
    // shape at the board's left edge.
    const ScreenRect r = testsupport::windowRect(id);
    const Box area = boxOf(r);
    InkControls controls;
    ASSERT_TRUE(findInkControls(area, &controls));
    const Box red = controls.red, row = controls.row, handle = controls.handle, eraser = controls.eraser;
    const auto tabShapes = blobs(screen, Box{area.left, area.top, area.left + r.width / 10, row.top - 1}, isWhite);
    ASSERT_EQ(tabShapes.size(), 1u);
    const Box tab = tabShapes[0];
    // A checked colour button sits on a light disc.
    const Box redButton = red.grown(std::max(red.width(), red.height()) / 2);
    const int unlit = count(screen, redButton, isLit);

    const int x0 = r.x + r.width * 3 / 10, x1 = r.x + r.width * 7 / 10, xm = (x0 + x1) / 2;
    const int yWhite = r.y + r.height * 3 / 10, yRed = r.y + r.height * 45 / 100, yAgain = r.y + r.height * 6 / 10;

    drag(x0, yWhite, x1, yWhite);
    // Ink along the stroke; the engine thins a fast stroke's tail, and on a busy machine
    // motions that arrive together read as fast: its last tenth may be too faint to count.
    ASSERT_TRUE(waitUntil([&] { return inkAlong(grab(), x0 + 30, x1 - 30, yWhite, isWhite) >= 0.9; }, 5000))
        << "white stroke";

    click(red.cx(), red.cy());
    ASSERT_TRUE(waitUntil([&] { return count(grab(), redButton, isLit) > unlit + redButton.width() * redButton.height() / 4; }, 5000))
        << "red button checked";
    const int halfLit = (unlit + count(screen, redButton, isLit)) / 2;
    drag(x0, yRed, x1, yRed);
    ASSERT_TRUE(waitUntil([&] { return inkAlong(grab(), x0 + 30, x1 - 30, yRed, isRed) >= 0.9; }, 5000))
        << "red stroke";

    // The eraser cuts both strokes where it passes and leaves the rest: what showed of
    // them away from its path (a stretch drawn too faint to count stays so) still shows.
    click(eraser.cx(), eraser.cy());
    ASSERT_TRUE(waitUntil([&] { return count(grab(), redButton, isLit) < halfLit; }, 5000))
        << "no colour checked with the eraser";
    const double whiteLeft = inkAlong(screen, x0 + 30, xm - 80, yWhite, isWhite);
    const double redLeft = inkAlong(screen, xm + 80, x1 - 30, yRed, isRed);
    drag(xm, r.y + r.height / 5, xm, r.y + r.height * 65 / 100);
    ASSERT_TRUE(waitUntil(
        [&] {
            const ScreenImage& s = grab();
            return inkAlong(s, xm - 5, xm + 5, yWhite, isInk) == 0 && inkAlong(s, xm - 5, xm + 5, yRed, isInk) == 0;
        },
        5000))
        << "erased";
    EXPECT_GE(inkAlong(screen, x0 + 30, xm - 80, yWhite, isWhite), whiteLeft);
    EXPECT_GE(inkAlong(screen, xm + 80, x1 - 30, yRed, isRed), redLeft);
    EXPECT_GE(std::min(whiteLeft, redLeft), 0.75) << "the strokes beside the eraser's path";

    // Slide to clear: the page is empty and the red pen is back.
    drag(handle.cx(), handle.cy(), handle.cx() + r.width / 3, handle.cy());
    ASSERT_TRUE(waitUntil(
        [&] {
            const ScreenImage& s = grab();
            return inkAlong(s, x0, x1, yWhite, isInk) == 0 && inkAlong(s, x0, x1, yRed, isInk) == 0 &&
                   count(s, redButton, isLit) > halfLit;
        },
        5000))
        << "cleared, red checked again";
    drag(x0, yAgain, x1, yAgain);
    ASSERT_TRUE(waitUntil([&] { return inkAlong(grab(), x0 + 30, x1 - 30, yAgain, isRed) >= 0.9; }, 5000))
        << "red stroke after the clear";

    // A pen that comes to rest has ink under it at once, not after the hold.
    {
        testsupport::XTestInput input;
        const int restingBoundMs = 35 * testsupport::kSanitizerSlowdown;
        const double ms = input.restingPenInkFirstMs(x0, xm, r.y + r.height * 52 / 100, 16, 0xff2121, restingBoundMs);
        EXPECT_GE(ms, 0) << "no ink under the resting pen within " << restingBoundMs << " ms (the hold alone takes 50)";
        // After the pen rested mid-stroke, the next motion's ink shows at once.
        const double afterRest = input.afterRestInkMs(xm + 20, x1, r.y + r.height * 52 / 100, 0xff2121, 120);
        input.release();
        input.sync();
        EXPECT_GE(afterRest, 0) << "no ink under the pen after a rest";
        EXPECT_LT(afterRest, 10 * testsupport::kSanitizerSlowdown) << "ink after a rest waited for the hold";
    }

    // The side tab collapses the board to the right edge, where the tab stays.
    click(tab.cx(), tab.cy());
    ASSERT_TRUE(waitUntil([&] {
        const ScreenRect now = testsupport::windowRect(id);
        return now.x > 1920 - r.width / 8 && now.x < 1920;
    })) << "collapsed";
    const ScreenRect collapsed = atRest(id);
    EXPECT_EQ(collapsed.y, r.y);
    const auto edgeShapes = blobs(grab(), Box{collapsed.x, area.top, 1919, row.top - 1}, isWhite);
    ASSERT_FALSE(edgeShapes.empty()) << "the side tab on screen";
    ASSERT_TRUE(waitUntil([&] { return busLines({"setToolbarState", "\"state\":true"}) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return busLines({"00000002", "0000001A", "u-23"}) == 1; }));

    const Box edgeTab = edgeShapes[0];
    click(edgeTab.cx(), edgeTab.cy());
    ASSERT_TRUE(waitUntil([&] {
        const ScreenRect now = testsupport::windowRect(id);
        return now.x == r.x && now.y == r.y;
    })) << "expanded";
    ASSERT_TRUE(waitUntil([&] { return busLines({"setToolbarState", "\"state\":false"}) == 1; }));

    // The home application's exit word ends the board, which releases the ink engine.
    ASSERT_TRUE(say("home", R"({"directives":"homeUserExitSuccess"})"));
    EXPECT_EQ(board.waitExit(), 0) << board.output();
    EXPECT_NE(testsupport::readFile(folder + "/log_0.log").find("overlayboard: ink engine released"),
              std::string::npos);
    // Everything the board sent is in once a later word is: expanding reported
    // nothing, and the strokes report nothing either.
    ASSERT_TRUE(boardtest::publish(home.path(), kReports, "marker", "{}"));
    ASSERT_TRUE(waitUntil([&] { return busLines({"marker"}) == 1; }));
    EXPECT_EQ(busLines({"00000002", "0000001A"}), 1u);
    EXPECT_EQ(busLines({"setToolbarState"}), 2u);
    EXPECT_EQ(busLines({"0000001C"}), 0u);
}

// A wipe with the eraser over red strokes, its first motion long (60 px) or short
// (2 px), then on in 2-px steps: the eraser's picture lies centred on the pointer
// after every motion, and at the release the ink where its centre lay is gone
// while the ink past its edge stays.
TEST_F(OverlayBoardProcess, TheErasersPictureStaysOnThePointerThroughAWipe) {
    ChildProcess board;
    RedPenBoard b;
    ASSERT_NO_FATAL_FAILURE(startWithTheRedPen(board, &b));
    const ScreenRect& r = b.r;
    const InkControls& controls = b.controls;
    const Box& redButton = b.redButton;
    const int halfLit = b.halfLit;
    const int x0 = r.x + r.width / 5, x1 = r.x + r.width * 4 / 5;
    const int ys[] = {r.y + r.height / 4, r.y + r.height / 2};
    for (int y : ys) {
        drag(x0, y, x1, y);
        ASSERT_TRUE(waitUntil([&] { return inkAlong(grab(), x0 + 30, x1 - 30, y, isRed) >= 0.9; }, 5000))
            << "red stroke at " << y;
    }
    click(controls.eraser.cx(), controls.eraser.cy());
    ASSERT_TRUE(waitUntil([&] { return count(grab(), redButton, isLit) < halfLit; }, 5000))
        << "no colour checked with the eraser";

    testsupport::XTestInput input;
    ASSERT_TRUE(input.ok());
    const int wipeFrom = x0 + 60;
    // The page within the board's frame (its margin is 12 px at this density).
    const ScreenRect page{r.x + 16, r.y + 16, r.width - 32, r.height - 32};
    for (int i = 0; i < 2; ++i) {
        const int firstMotion = i == 0 ? 60 : 2, y = ys[i];
        SCOPED_TRACE("first motion " + std::to_string(firstMotion));
        const testsupport::WipeSeen seen =
            testsupport::wipeRight(input, wipeFrom, y, firstMotion, 20, page, 1000 * testsupport::kSanitizerSlowdown);
        input.release();
        input.sync();
        EXPECT_EQ(seen.offCentre, "") << "the picture's centre off the pointer (dx,dy@x)";
        const int beyond = seen.picture.x + seen.picture.width + 20;  // past the picture's right edge
        EXPECT_TRUE(waitUntil([&] { return count(grab(), Box{seen.centreX, y - 6, seen.centreX, y + 6}, isRed) == 0; },
                              3000))
            << "ink left where the picture's centre lay, " << seen.centreX - seen.pointerX << " px right of the pointer";
        EXPECT_GT(count(screen, Box{beyond, y - 6, beyond, y + 6}, isRed), 0) << "ink wiped past the picture's edge";
    }
    board.signal(SIGTERM);
    EXPECT_EQ(board.waitExit(), 0) << board.output();
}

// Two pointers on the board at once (testsupport/two_pointers.h).
using testsupport::TwoPointers;

class TwoPointersOnTheBoard : public OverlayBoardProcess, public ::testing::WithParamInterface<TwoPointers> {};

// About 250 ms into a stroke the other pointer taps elsewhere on the page: the
// stroke is ink along its whole length, there is none at the tap, and the drawing
// pointer's next stroke starts on its own (no ink off the two strokes). A wipe goes
// on through every line it crosses after the tap, and the eraser's picture is gone
// after the lift.
TEST_P(TwoPointersOnTheBoard, TheOtherPointersTapNeitherCutsNorJoinsTheStroke) {
    const TwoPointers& c = GetParam();
    // (The pen's pointer made before the board, which finds it at its start.)
    testsupport::PointerPair pointers(c);
    ASSERT_TRUE(pointers.ok()) << pointers.error();
    testsupport::XTestInput& drawing = pointers.drawing();
    testsupport::XTestInput& other = pointers.other();
    testsupport::XTestInput& mouse = pointers.mouse();
    ChildProcess board;
    RedPenBoard b;
    ASSERT_NO_FATAL_FAILURE(startWithTheRedPen(board, &b));
    const ScreenRect& r = b.r;
    const Box page = b.page();
    // The columns 10 px apart along the row from x0 to x1 without ink, and how many.
    const auto missingAlong = [](const ScreenImage& s, int x0, int x1, int y, int* missing) {
        return testsupport::missingAlong([&](int x, int row) { return count(s, Box{x, row - 6, x, row + 6}, isRed) > 0; },
                                         x0, x1, y, missing);
    };
    const int stepMs = 12 * testsupport::kSanitizerSlowdown;
    // On the empty page, away from every line.
    const int tapX = page.right - 40, tapY = page.top + 30;

    if (!c.eraser) {
        // 6-px motions along 300 px; the tap after the 20th, about 250 ms in.
        const int x0 = r.x + r.width / 5, x1 = x0 + 300;
        const int rows[] = {page.top + page.height() * 3 / 10, page.top + page.height() * 7 / 10};
        drawing.dragWhileAnotherTaps(other, tapX, tapY, 20, x0, rows[0], x1, rows[0], 50, stepMs);
        drawing.drag(x0, rows[1], x1, rows[1], 50, stepMs);
        // All but the ends; the engine may thin a stroke's last point or two.
        std::string gaps;
        const bool inked = waitUntil([&] {
            const ScreenImage& s = grab();
            gaps.clear();
            bool whole = true;
            for (const int y : rows) {
                int missing = 0;
                const std::string where = missingAlong(s, x0 + 10, x1 - 10, y, &missing);
                if (!where.empty())
                    gaps += " row " + std::to_string(y) + ", x" + where + ";";
                whole = whole && missing <= 2;  // of 29
            }
            return whole;
        }, 5000);
        EXPECT_TRUE(inked) << "no ink along the strokes at" << gaps << " (the first stroke, with the tap, along row "
                           << rows[0] << ")";
        EXPECT_EQ(count(screen, Box{tapX - 10, tapY - 10, tapX + 10, tapY + 10}, isRed), 0)
            << "ink at the " << pointers.otherName() << "'s tap";
        int offTheStrokes = 0;
        for (int y = page.top; y <= page.bottom; ++y)
            if (std::abs(y - rows[0]) > 12 && std::abs(y - rows[1]) > 12)
                offTheStrokes += count(screen, Box{page.left, y, page.right, y}, isRed);
        EXPECT_LT(offTheStrokes, 30) << "ink off the strokes: the next stroke joined the first";
    } else {
        // Five lines across the wipe's way, drawn with the mouse.
        const int x0 = r.x + r.width / 5, x1 = r.x + r.width * 7 / 10, wipeX = (x0 + x1) / 2;
        std::vector<int> rows;
        for (int i = 0; i < 5; ++i)
            rows.push_back(page.top + page.height() * (2 + i) / 8);
        for (const int y : rows) {
            mouse.drag(x0, y, x1, y, 25, 10 * testsupport::kSanitizerSlowdown);
            ASSERT_TRUE(waitUntil([&] { return count(grab(), Box{x1 - 60, y - 6, x1 - 60, y + 6}, isRed) > 0; }, 5000))
                << "no line along row " << y;
        }
        click(b.controls.eraser.cx(), b.controls.eraser.cy());
        ASSERT_TRUE(waitUntil([&] { return count(grab(), b.redButton, isLit) < b.halfLit; }, 5000))
            << "no colour checked with the eraser";
        // Down through the lines in 6-px motions, the tap after the 20th, about 250 ms in.
        const int top = page.top + page.height() / 8, bottom = page.top + page.height() * 7 / 8;
        drawing.dragWhileAnotherTaps(other, tapX, tapY, 20, wipeX, top, wipeX, bottom, (bottom - top) / 6, stepMs);
        const auto lift = std::chrono::steady_clock::now();
        std::string left;
        const bool wiped = waitUntil([&] {
            const ScreenImage& s = grab();
            left.clear();
            for (const int y : rows)
                for (const int x : {wipeX - 10, wipeX, wipeX + 10})  // (the eraser is 40 px wide)
                    if (count(s, Box{x, y - 6, x, y + 6}, isRed) > 0)
                        left += " " + std::to_string(x) + "," + std::to_string(y);
            return left.empty();
        }, 3000);
        EXPECT_TRUE(wiped) << "ink left where the eraser went (x,y):" << left;
        for (const int y : rows)
            EXPECT_TRUE(count(screen, Box{x0 + 20, y - 6, x0 + 20, y + 6}, isRed) > 0 &&
                        count(screen, Box{x1 - 20, y - 6, x1 - 20, y + 6}, isRed) > 0)
                << "the line along row " << y << " wiped past the eraser";
        // (A sanitizer build's board handles the lift later.)
        std::this_thread::sleep_for(std::chrono::seconds(1) * testsupport::kSanitizerSlowdown -
                                    (std::chrono::steady_clock::now() - lift));
        EXPECT_LT(count(grab(), page, testsupport::isEraserPixel), 30)
            << "pixels of the eraser's picture " << testsupport::kSanitizerSlowdown << " s after the lift";
    }
    board.signal(SIGTERM);
    EXPECT_EQ(board.waitExit(), 0) << board.output();
}

INSTANTIATE_TEST_SUITE_P(OverlayBoardProcess, TwoPointersOnTheBoard,
                         ::testing::ValuesIn(testsupport::everyTwoPointers()), testsupport::twoPointersName);

// The mouse draws a long line across the page; about a third along, the pen taps the
// eraser button, which the board refuses while a stroke is under way. The line is ink
// along its whole length, the red pen is still the tool, and the slide-to-clear right
// after empties the page: the tap neither took the mouse's drag nor left the board busy.
// (A screenshot after the line lies in the test's folder: line-while-the-pen-taps.ppm.)
TEST_F(OverlayBoardProcess, ThePensTapOnAButtonWhileTheMouseDrawsLeavesTheLineWholeAndTheSlideClears) {
    // (The pen's pointer made before the board, which finds it at its start.)
    testsupport::PointerPair pointers({"mouse", false});
    ASSERT_TRUE(pointers.ok()) << pointers.error();
    testsupport::XTestInput& mouse = pointers.mouse();
    testsupport::XTestInput& pen = pointers.other();
    ChildProcess board;
    RedPenBoard b;
    ASSERT_NO_FATAL_FAILURE(startWithTheRedPen(board, &b));
    const ScreenRect& r = b.r;
    const Box page = b.page();
    const Box& eraser = b.controls.eraser;

    // 60 motions across most of the page, the tap after the 20th.
    const int x0 = page.left + 20, x1 = page.right - 20, y = page.cy();
    mouse.dragWhileAnotherTaps(pen, eraser.cx(), eraser.cy(), 20, x0, y, x1, y, 60,
                               12 * testsupport::kSanitizerSlowdown);
    std::string gaps;
    int missing = 0;
    const bool whole = waitUntil([&] {
        const ScreenImage& s = grab();
        gaps = testsupport::missingAlong([&](int x, int row) { return count(s, Box{x, row - 6, x, row + 6}, isRed) > 0; },
                                         x0 + 10, x1 - 10, y, &missing);
        return missing <= 2;  // the engine may thin a stroke's last point or two
    }, 5000 * testsupport::kSanitizerSlowdown);  // (a sanitizer build's board draws behind)
    screen.savePpm(fs::absolute("line-while-the-pen-taps.ppm").string());
    EXPECT_TRUE(whole) << "the line " << int(100 * inkAlong(screen, x0 + 10, x1 - 10, y, isRed) + 0.5)
                       << " % inked; no ink at x" << gaps << " along row " << y;
    EXPECT_GT(count(screen, b.redButton, isLit), b.halfLit) << "the red pen is no longer the tool";

    drag(b.controls.handle.cx(), b.controls.handle.cy(), b.controls.handle.cx() + r.width / 3, b.controls.handle.cy());
    int left = 0;
    EXPECT_TRUE(waitUntil([&] { return (left = count(grab(), page, isRed)) == 0; }, 5000))
        << left << " red pixels on the page after the slide-to-clear";
    board.signal(SIGTERM);
    EXPECT_EQ(board.waitExit(), 0) << board.output();
}

// With no stroke under way the pen's taps on the board's buttons act: the eraser, then
// the red pen again.
TEST_F(OverlayBoardProcess, ThePensTapOnAButtonActsWhenNoStrokeIsUnderWay) {
    testsupport::XTestInput pen(testsupport::XTestInput::Pointer::Pen);
    ASSERT_TRUE(pen.ok()) << pen.error();
    ChildProcess board;
    RedPenBoard b;
    ASSERT_NO_FATAL_FAILURE(startWithTheRedPen(board, &b));
    pen.click(b.controls.eraser.cx(), b.controls.eraser.cy());
    EXPECT_TRUE(waitUntil([&] { return count(grab(), b.redButton, isLit) < b.halfLit; }, 5000))
        << "the pen's tap on the eraser button did not choose the eraser";
    pen.click(b.controls.red.cx(), b.controls.red.cy());
    EXPECT_TRUE(waitUntil([&] { return count(grab(), b.redButton, isLit) > b.halfLit; }, 5000))
        << "the pen's tap on the red button did not choose the red pen";
    board.signal(SIGTERM);
    EXPECT_EQ(board.waitExit(), 0) << board.output();
}

// A dot, then 100 ms later a press 2 px beside it (Qt sends that press as a
// double-click) and a stroke from there: with the pen the stroke is ink along its
// whole length; with the eraser the second dab wipes on along a stroke.
TEST_F(OverlayBoardProcess, APressJustAfterADotBesideItDrawsAndErases) {
    ChildProcess board;
    RedPenBoard b;
    ASSERT_NO_FATAL_FAILURE(startWithTheRedPen(board, &b));
    const ScreenRect& r = b.r;
    testsupport::XTestInput input;
    ASSERT_TRUE(input.ok());
    const int stepMs = 10 * testsupport::kSanitizerSlowdown;

    // Down from beside a dot.
    const int x = r.x + r.width * 3 / 4, y = r.y + r.height / 5, length = r.height / 3;
    input.dotThenDrag(x, y, x + 2, y + 1, x + 2, y + 1 + length, length / 10, stepMs);
    std::string missing;
    // The pen's line thins and fades over its last few motions (the slower they
    // come, the longer): full red is looked for short of them.
    EXPECT_TRUE(waitUntil([&] {
        missing.clear();
        const ScreenImage& s = grab();
        for (int along = y + 10; along <= y + length - 40; along += 10)
            if (count(s, Box{x - 6, along, x + 8, along}, isRed) == 0) missing += " " + std::to_string(along - y);
        return missing.empty();
    }, 5000)) << "no ink this far below the dot:" << missing;

    // Across the page, then the eraser's dab on it and 100 ms later a wipe begun beside it.
    const int x0 = r.x + r.width / 5, x1 = r.x + r.width * 4 / 5, row = r.y + r.height * 7 / 10;
    drag(x0, row, x1, row);
    ASSERT_TRUE(waitUntil([&] { return inkAlong(grab(), x0 + 30, x1 - 30, row, isRed) >= 0.9; }, 5000)) << "red stroke";
    click(b.controls.eraser.cx(), b.controls.eraser.cy());
    ASSERT_TRUE(waitUntil([&] { return count(grab(), b.redButton, isLit) < b.halfLit; }, 5000))
        << "no colour checked with the eraser";
    const int dab = x0 + 60, wipedTo = dab + 150;
    input.dotThenDrag(dab, row, dab + 2, row + 1, wipedTo, row + 1, 15, stepMs);
    EXPECT_TRUE(waitUntil([&] { return count(grab(), Box{wipedTo - 40, row - 6, wipedTo - 40, row + 6}, isRed) == 0; }, 3000))
        << "the second dab's wipe left the ink it went over";
    EXPECT_GT(count(screen, Box{wipedTo + 150, row - 6, wipedTo + 150, row + 6}, isRed), 0) << "ink wiped past the wipe";
    board.signal(SIGTERM);
    EXPECT_EQ(board.waitExit(), 0) << board.output();
}

// Lines down the board (25 motions 8 px apart over 200 px) and a wipe across each
// one's middle in 6-px motions, each from another start within a motion: each
// line is gone where the eraser went and ink above and below it, also after the
// board folded to its tab and came back.
TEST_F(OverlayBoardProcess, AWipeAcrossALineTakesOnlyWhatTheEraserTouches) {
    ChildProcess board;
    RedPenBoard b;
    ASSERT_NO_FATAL_FAILURE(startWithTheRedPen(board, &b));
    const ScreenRect& r = b.r;
    testsupport::XTestInput input;
    ASSERT_TRUE(input.ok());
    const int stepMs = 10 * testsupport::kSanitizerSlowdown;
    // Four lines on the page, 120 px apart, each from 60 px below the page's top;
    // the first where the eraser's rounded corner meets it as the wipe splits it.
    const int pageLeft = r.x + 16, top = r.y + 16 + 60, bottom = top + 200, middle = (top + bottom) / 2;
    std::vector<int> lines;
    for (int i = 0; i < 4; ++i) lines.push_back(pageLeft + 312 + 120 * i);
    ASSERT_LT(bottom, b.controls.row.top) << "the lines lie on the board's page";
    for (const int x : lines) {
        input.drag(x, top, x, bottom, 25, stepMs);
        ASSERT_TRUE(waitUntil([&] { return count(grab(), Box{x - 6, middle, x + 6, middle}, isRed) > 0; }, 5000))
            << "no line at x " << x;
    }
    click(b.controls.eraser.cx(), b.controls.eraser.cy());
    ASSERT_TRUE(waitUntil([&] { return count(grab(), b.redButton, isLit) < b.halfLit; }, 5000))
        << "no colour checked with the eraser";
    // The eraser's picture, as tall as the eraser, while it is down on the empty
    // page: the rows beyond half its height from a wipe's row are never reached.
    const Box empty{pageLeft + 40, middle - 100, pageLeft + 200, middle + 100};
    input.move(empty.cx(), middle);
    input.press();
    Box picture;
    waitUntil([&] {
        const ScreenImage& s = grab();
        picture = Box();
        for (int y = empty.top; y <= empty.bottom; ++y)
            for (int x = empty.left; x <= empty.right; ++x)
                if (testsupport::isEraserPixel(s.at(x, y))) picture.add(x, y);
        return picture.height() > 20;
    }, 3000);
    input.release();
    input.sync();
    ASSERT_GT(picture.height(), 20) << "no eraser picture under the pointer";
    const int reach = picture.height() / 2 + 8;
    for (int i = 0; i < 4; ++i) {
        const int x = lines[i], from = x - 60 + i;
        input.drag(from, middle, from + 120, middle, 20, stepMs);
        EXPECT_TRUE(waitUntil([&] { return count(grab(), Box{x - 6, middle, x + 6, middle}, isRed) == 0; }, 3000))
            << "the line at x " << x << " is still ink where the eraser went";
    }
    const auto missing = [&](const ScreenImage& s) {
        std::string rows;
        for (const int x : lines)
            for (int y = top + 10; y <= bottom - 10; y += 10)
                if (std::abs(y - middle) > reach && count(s, Box{x - 6, y, x + 6, y}, isRed) == 0)
                    rows += " " + std::to_string(x) + "," + std::to_string(y);
        return rows;
    };
    std::string lost;
    EXPECT_TRUE(waitUntil([&] { return (lost = missing(grab())).empty(); }, 3000))
        << "ink lost beyond " << reach << " px from the wipe's row (x,y):" << lost;
    // Folded to its tab and expanded again, it shows the same.
    const platform::WindowId id = shownBoard();
    const Box area = boxOf(r);
    const auto tabShapes = blobs(screen, Box{area.left, area.top, area.left + r.width / 10, b.controls.row.top - 1}, isWhite);
    ASSERT_EQ(tabShapes.size(), 1u) << "the side tab";
    click(tabShapes[0].cx(), tabShapes[0].cy());
    ASSERT_TRUE(waitUntil([&] { return testsupport::windowRect(id).x > 1920 - r.width / 8; })) << "folded";
    const ScreenRect folded = atRest(id);
    const auto edgeShapes = blobs(grab(), Box{folded.x, area.top, 1919, b.controls.row.top - 1}, isWhite);
    ASSERT_FALSE(edgeShapes.empty()) << "the side tab at the screen's edge";
    click(edgeShapes[0].cx(), edgeShapes[0].cy());
    ASSERT_TRUE(waitUntil([&] { return testsupport::windowRect(id).x == r.x; })) << "expanded";
    EXPECT_TRUE(waitUntil([&] { return (lost = missing(grab())).empty(); }, 5000))
        << "ink lost after the board came back (x,y):" << lost;
    board.signal(SIGTERM);
    EXPECT_EQ(board.waitExit(), 0) << board.output();
}

// The collapsed board's side tab drags it along the screen edge: dragged to the top
// the board stops at screen y 0, dragged to the bottom where its lower edge meets the
// bottom of the available area (no toolbar height arrived: nothing is kept free); a
// drag is no click, so the board stays collapsed. A click expands it to its home.
TEST_F(OverlayBoardProcess, TheCollapsedBoardsTabDragsItAlongTheEdgeAndItExpandsHome) {
    const ScreenImage empty = testsupport::grabScreen();
    ASSERT_FALSE(empty.empty());
    ChildProcess board;
    ASSERT_TRUE(start(board, {ownerArg()}));
    ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << board.output();
    const platform::WindowId id = shownBoard();
    const ScreenRect home = testsupport::windowRect(id);
    // The tab: the white shape (arrow and text) at the middle of the board's left edge.
    const Box middle{home.x, home.y + home.height / 4, home.x + home.width / 10, home.y + home.height * 3 / 4};
    ASSERT_TRUE(waitUntil([&] { return blobs(grab(), middle, isWhite).size() == 1; })) << "the side tab";
    const Box tab = blobs(screen, middle, isWhite)[0];
    click(tab.cx(), tab.cy());
    ASSERT_TRUE(waitUntil([&] {
        const ScreenRect now = testsupport::windowRect(id);
        return now.x > 1920 - home.width / 8 && now.x < 1920;
    })) << "collapsed";
    const int collapsedX = atRest(id).x;
    const Box edge{collapsedX, home.y, 1919, home.y + home.height - 1};
    ASSERT_TRUE(waitUntil([&] { return !blobs(grab(), edge, isWhite).empty(); })) << "the tab on screen";
    // Only the tab is left on the screen.
    const Box rows{1920 - home.width / 4, home.y, 1919, home.y + home.height - 1};
    const auto asBefore = [&](int x, int y, std::uint32_t p) { return p == empty.at(x, y); };
    Box shown;
    EXPECT_TRUE(waitUntil([&] { return onlyATab(grab(), rows, shown = leftOnScreen(screen, rows, asBefore)); }))
        << "what shows of the collapsed board: " << shown.width() << "x" << shown.height() << " at x " << shown.left
        << ", with " << count(screen, rows, isPage) << " pixels of its page";
    const Box edgeTab = blobs(screen, edge, isWhite)[0];

    testsupport::XTestInput input;
    ASSERT_TRUE(input.ok());
    // Held over half a second with movement: a drag, not a click.
    input.drag(edgeTab.cx(), edgeTab.cy(), edgeTab.cx(), 0, 30, 20);
    EXPECT_TRUE(waitUntil([&] {
        const ScreenRect now = testsupport::windowRect(id);
        return now.y == 0 && now.x == collapsedX;
    }, 3000)) << "at the top: " << testsupport::windowRect(id).x << "," << testsupport::windowRect(id).y
              << ", not " << collapsedX << ",0";

    const Box top{collapsedX, 0, 1919, home.height - 1};
    ASSERT_TRUE(waitUntil([&] { return !blobs(grab(), top, isWhite).empty(); })) << "the tab at the top";
    const Box topTab = blobs(screen, top, isWhite)[0];
    input.drag(topTab.cx(), topTab.cy(), topTab.cx(), 1079, 30, 20);
    EXPECT_TRUE(waitUntil([&] {
        const ScreenRect now = testsupport::windowRect(id);
        return now.y == 1080 - home.height && now.x == collapsedX;
    }, 3000)) << "at the bottom: " << testsupport::windowRect(id).x << "," << testsupport::windowRect(id).y
              << ", not " << collapsedX << "," << 1080 - home.height;
    grab();

    const Box bottom{collapsedX, 1080 - home.height, 1919, 1079};
    ASSERT_TRUE(waitUntil([&] { return !blobs(grab(), bottom, isWhite).empty(); })) << "the tab at the bottom";
    const Box bottomTab = blobs(screen, bottom, isWhite)[0];
    click(bottomTab.cx(), bottomTab.cy());
    EXPECT_TRUE(waitUntil([&] {
        const ScreenRect now = testsupport::windowRect(id);
        return now.x == home.x && now.y == home.y && now.width == home.width && now.height == home.height;
    })) << "expanded home";
    // One collapse and one expand reached the toolbar; the drags reported nothing.
    ASSERT_TRUE(waitUntil([&] { return busLines({"setToolbarState", "\"state\":false"}) == 1; }));
    EXPECT_EQ(busLines({"setToolbarState", "\"state\":true"}), 1u);
}

// Collapsed, the board takes the pointer only where its side tab shows: every other
// point of its rectangle reaches the window beneath (a full-screen window, as the
// whiteboard is), also once the tab was dragged to the top of the screen, and a press
// there lands on that window. Expanded, the whole board takes the pointer again.
TEST_F(OverlayBoardProcess, TheCollapsedBoardTakesThePointerOnlyAtItsTab) {
    ASSERT_TRUE(x.startCompositor()) << x.error();  // the board's clear pixels show what lies beneath
    x11test::ChildWindow beneath;
    ASSERT_NE(beneath.start("FullClass", "whiteboard", "fullscreen"), 0u);
    ASSERT_TRUE(waitUntil([&] { return desktop->activeWindow() == beneath.id(); }));
    ChildProcess board;
    ASSERT_TRUE(start(board, {ownerArg()}));
    ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << board.output();
    const platform::WindowId id = shownBoard();
    const ScreenRect home = atRest(id);

    // The window a click reaches at each point of a grid over `area`: `expected(x, y)`
    // names it, or 0 for a point left out. The points that reached another, listed.
    auto reached = [&](const Box& area, int step, const std::function<platform::WindowId(int, int)>& expected) {
        std::string wrong;
        for (int y = area.top + 1; y <= area.bottom; y += step)
            for (int x = area.left + 1; x <= area.right; x += step / 2) {
                const platform::WindowId want = expected(x, y);
                const std::uint64_t got = testsupport::windowAt(x, y).id;
                if (want != 0 && got != want)
                    wrong += " " + std::to_string(x) + "," + std::to_string(y) + (got == id ? ":board" : ":other");
            }
        return wrong;
    };
    // Collapsed at rest: the tab, as the screen shows it (all that is not the white
    // window beneath, the same in two grabs in a row), takes the pointer; the rest of
    // the board's part of the screen passes it on. Points near the tab's edge are left out: within two pixels, and
    // beyond it within a ninth of its size (at rest the tab paints itself at nine
    // tenths of its size).
    auto onlyTheTabTakesThePointer = [&](const char* where) -> Box {
        const ScreenRect r = atRest(id);
        const Box band{r.x, r.y, 1919, r.y + r.height - 1};
        Box tab, before;
        EXPECT_TRUE(waitUntil([&] {
            before = tab;
            tab = leftOnScreen(grab(), band, [](int, int, std::uint32_t p) { return isWhite(p); });
            return onlyATab(screen, band, tab) && tab.left == before.left && tab.top == before.top &&
                   tab.right == before.right && tab.bottom == before.bottom;
        }, 5000)) << where << ": what shows is not a tab alone";
        const Box inner = tab.grown(-2);
        const Box outer{tab.left - tab.width() / 9 - 2, tab.top - tab.height() / 9 - 2,
                        tab.right + tab.width() / 9 + 2, tab.bottom + tab.height() / 9 + 2};
        const std::string wrong = reached(band, 12, [&](int x, int y) -> platform::WindowId {
            if (x >= inner.left && x <= inner.right && y >= inner.top && y <= inner.bottom)
                return id;
            const bool nearTab = x >= outer.left && x <= outer.right && y >= outer.top && y <= outer.bottom;
            return nearTab ? 0 : beneath.id();
        });
        EXPECT_EQ(wrong, "") << where << ", the tab at " << tab.left << "," << tab.top << " " << tab.width() << "x"
                             << tab.height();
        return tab;
    };

    ASSERT_TRUE(say("toolbar", R"({"directives":"SetBoardVisible","arg":{"visible":0}})"));
    ASSERT_TRUE(waitUntil([&] { return testsupport::windowRect(id).x > 1920 - home.width / 8; }, 5000)) << "collapsed";
    const Box tab = onlyTheTabTakesThePointer("collapsed");

    // Dragged by its tab to the top of the screen (the tab moves within the board,
    // then the board moves), the tab still takes the pointer where it went.
    testsupport::XTestInput input;
    ASSERT_TRUE(input.ok());
    input.drag(tab.cx(), tab.cy(), tab.cx(), 0, 30, 20);
    ASSERT_TRUE(waitUntil([&] { return testsupport::windowRect(id).y == 0; }, 3000)) << "at the top";
    const Box top = onlyTheTabTakesThePointer("at the top");
    // A press below the tab lands on the window beneath; one on the tab expands the board.
    input.click(top.cx(), top.bottom + 100);
    EXPECT_TRUE(waitUntil([&] { return beneath.clicks() == 1; }, 5000)) << "the press below the tab was lost";
    input.click(top.cx(), top.cy());
    EXPECT_TRUE(waitUntil([&] {
        const ScreenRect now = testsupport::windowRect(id);
        return now.x == home.x && now.y == home.y;
    }, 5000)) << "expanded by its tab";

    // Expanded, every point of the board reaches it.
    atRest(id);
    const std::string wrong = reached(boxOf(home), 40, [&](int, int) { return id; });
    EXPECT_EQ(wrong, "") << "expanded";
    EXPECT_EQ(beneath.clicks(), 1);
    board.signal(SIGTERM);
    EXPECT_EQ(board.waitExit(), 0) << board.output();
}

// The board among the windows kept on top, on a desktop with a compositor. Its owner
// plays the toolbar's drawing window (a screen-covering window that another program
// keeps on top), a focused full-screen window the whiteboard; both are white.
// Whichever of them came up last, the shown or expanded board lies above it in the
// server's stacking order, its page shows and it takes its own pen; collapsed, only
// its side tab is left on the screen.
TEST_F(OverlayBoardProcess, TheBoardLiesAboveItsKeptOwnerAndAFullScreenWindowAndCollapsesToItsTab) {
    ASSERT_TRUE(x.startCompositor()) << x.error();
    x11test::ChildWindow layer;
    ASSERT_NE(layer.start("DrawClass", "DrawWindow", "kept-layer"), 0u);
    ChildProcess board;
    ASSERT_TRUE(start(board, {std::to_string(layer.id()), "--processname=overlayboard"}));
    ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << board.output();
    const platform::WindowId id = shownBoard();
    EXPECT_EQ(owner->transientFor(id), layer.id());
    const ScreenRect home = testsupport::windowRect(id);
    const Box page{home.x + home.width / 4, home.y + home.height / 8, home.x + home.width * 3 / 4,
                   home.y + home.height / 2};
    auto stackedAbove = [&](std::uint32_t other) {
        const int b = x11test::serverStackIndex(owner->c, static_cast<xcb_window_t>(id));
        const int o = x11test::serverStackIndex(owner->c, other);
        return b >= 0 && o >= 0 && b > o;
    };
    // Above `other` by the server and by what the screen shows (the board's page, not
    // the white window), and still there once the watchers had time to settle.
    auto onTopOf = [&](std::uint32_t other, const char* what) {
        EXPECT_TRUE(waitUntil([&] { return stackedAbove(other); }, 5000)) << "the board is under " << what;
        EXPECT_TRUE(waitUntil([&] { return count(grab(), page, isPage) > page.width() * page.height() * 9 / 10; }, 5000))
            << "the board's page does not show over " << what;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(stackedAbove(other)) << "the board went under " << what;
    };
    auto viewable = [&](std::uint32_t w) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(owner->c, xcb_get_window_attributes(owner->c, w), nullptr);
        const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return shown;
    };
    auto showAgain = [&](x11test::ChildWindow& w) {
        w.command("hide");
        ASSERT_TRUE(waitUntil([&] { return !viewable(w.id()); }, 5000));
        w.command("show");
        ASSERT_TRUE(waitUntil([&] { return viewable(w.id()); }, 5000));
    };
    onTopOf(layer.id(), "its owner");

    // The owner shown again comes to the top; the board goes back over it, and its
    // pen draws on the board, not on the owner.
    showAgain(layer);
    onTopOf(layer.id(), "its owner shown again");
    const int x0 = home.x + home.width * 3 / 10, x1 = home.x + home.width * 7 / 10, y = home.y + home.height * 3 / 10;
    drag(x0, y, x1, y);
    EXPECT_TRUE(waitUntil([&] { return inkAlong(grab(), x0 + 30, x1 - 30, y, isWhite) >= 0.9; }, 5000))
        << "no stroke on the board";
    EXPECT_GT(count(screen, Box{x0 + 30, y - 40, x1 - 30, y - 20}, isPage), 0) << "the stroke is not on the board's page";
    EXPECT_EQ(layer.clicks(), 0) << "the pen reached the owner";

    // A focused full-screen window comes up, and comes to the front again.
    x11test::ChildWindow full;
    ASSERT_NE(full.start("FullClass", "whiteboard", "fullscreen"), 0u);
    ASSERT_TRUE(waitUntil([&] { return desktop->activeWindow() == full.id(); }, 5000));
    onTopOf(full.id(), "a full-screen window");
    ASSERT_TRUE(platform::bring_window_to_front(full.id()));
    onTopOf(full.id(), "a full-screen window brought to the front");

    // Collapsed (as the toolbar folds it for the whiteboard), only the side tab is
    // left on the screen: no page, nothing right of the tab.
    ASSERT_TRUE(say("toolbar", R"({"directives":"SetBoardVisible","arg":{"visible":0}})"));
    ASSERT_TRUE(waitUntil([&] { return testsupport::windowRect(id).x > 1920 - home.width / 8; }, 5000)) << "collapsed";
    atRest(id);
    EXPECT_TRUE(stackedAbove(full.id())) << "the collapsed board is under the full-screen window";
    const Box rows{1920 - home.width / 4, home.y, 1919, home.y + home.height - 1};
    Box shown;
    EXPECT_TRUE(waitUntil([&] {
        shown = leftOnScreen(grab(), rows, [](int, int, std::uint32_t p) { return isWhite(p); });
        return onlyATab(screen, rows, shown);
    }, 5000)) << "what shows of the collapsed board: " << shown.width() << "x" << shown.height() << " at x "
              << shown.left << ", with " << count(screen, rows, isPage) << " pixels of its page";

    // The whiteboard comes to the front again; the board expanded lies above it and
    // above its owner shown after it.
    ASSERT_TRUE(platform::bring_window_to_front(full.id()));
    ASSERT_TRUE(say("toolbar", R"({"directives":"SetBoardVisible","arg":{"visible":1}})"));
    ASSERT_TRUE(waitUntil([&] {
        const ScreenRect now = testsupport::windowRect(id);
        return now.x == home.x && now.y == home.y;
    }, 5000)) << "expanded";
    onTopOf(full.id(), "the full-screen window when expanded");
    showAgain(layer);
    onTopOf(layer.id(), "its owner shown after the full-screen window");
    const int y2 = home.y + home.height * 4 / 10;
    drag(x0, y2, x1, y2);
    EXPECT_TRUE(waitUntil([&] { return inkAlong(grab(), x0 + 30, x1 - 30, y2, isWhite) >= 0.9; }, 5000))
        << "no stroke on the board over the full-screen window";
    EXPECT_EQ(layer.clicks() + full.clicks(), 0) << "the pen reached a window under the board";
    board.signal(SIGTERM);
    EXPECT_EQ(board.waitExit(), 0) << board.output();
}

// The board shows only what it draws, with or without a compositor and when one comes
// or goes, over a desktop that is not black: open (docked, full height, over a
// full-screen window) it has no black corners, folded nothing but its side tab is left
// at the screen's edge. Back from full height it docks where it was. A compositor that
// ends mid-lesson leaves no black corners for longer than a frame or two at the best
// of three tries (the time the test's own screen grabs take aside; a sanitizer
// build's board redraws slower, testsupport/sanitizer_build.h).
TEST_F(OverlayBoardProcess, TheBoardShowsOnlyWhatItDrawsWithOrWithoutACompositor) {
    ASSERT_TRUE(x.paintDesktop(kDesktop));
    enum When { kNever, kFromTheStart, kAfterTheBoard, kEndsMidLesson };
    const struct {
        const char* name;
        When when;
    } situations[] = {{"no compositor", kNever},
                      {"a compositor from the start", kFromTheStart},
                      {"a compositor started after the board", kAfterTheBoard},
                      {"the compositor ended mid-lesson", kEndsMidLesson}};
    for (const auto& situation : situations) {
        SCOPED_TRACE(situation.name);
        if (situation.when == kFromTheStart || situation.when == kEndsMidLesson) {
            ASSERT_TRUE(x.startCompositor()) << x.error();
        }
        ChildProcess board;
        ASSERT_TRUE(start(board, {ownerArg()}));
        ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << board.output();
        const platform::WindowId id = shownBoard();
        // The toolbar's height lifts the board onto the room kept for it, as in a lesson.
        const ScreenRect first = atRest(id);
        ASSERT_TRUE(say("toolbar", R"({"directives":"toolbarStateChanged","arg":{"key":"fullHeight","fullHeight":80}})"));
        ASSERT_TRUE(waitUntil([&] { return testsupport::windowRect(id).y != first.y; }, 5000)) << "not lifted";
        const ScreenRect home = atRest(id);

        auto noBlackCorners = [&](const std::string& state) {
            const ScreenRect r = atRest(id);
            int black = -1;
            EXPECT_TRUE(waitUntil([&] { return (black = blackCorners(grab(), r)) == 0; }, 2000))
                << state << ": " << black << " black pixels in the corners of the board at " << r.x << "," << r.y
                << " " << r.width << "x" << r.height;
        };
        // Folded, what is not `background` in the rows of the board at the screen's
        // right edge is the side tab: no wider than the tab, shorter than half the board.
        auto onlyTheTab = [&](const std::string& state, bool (*background)(std::uint32_t)) {
            const ScreenRect r = atRest(id);
            const Box rows{1920 - home.width / 4, r.y, 1919, r.y + r.height - 1};
            Box shown;
            EXPECT_TRUE(waitUntil([&] {
                shown = leftOnScreen(grab(), rows, [&](int, int, std::uint32_t p) { return background(p); });
                return !shown.empty() && shown.width() < 50 && shown.height() < home.height / 2;
            }, 2000)) << state << ": " << shown.width() << "x" << shown.height() << " at " << shown.left << ","
                      << shown.top << " shows of the folded board, " << count(screen, rows, isBlack) << " pixels black";
        };
        auto pack = [&](const char* what) {
            const ScreenRect r = atRest(id);
            InkControls c;
            ASSERT_TRUE(findInkControls(boxOf(r), &c)) << what;
            const Box button = blobs(screen, c.row, isWhite).back();
            click(button.cx(), button.cy());
        };

        // The board answers the server's notice of the compositor's coming or going;
        // one try also measures what else the machine is doing then (a busy test run
        // delays any program by a frame or more), so the best of three tries is bounded.
        const auto elapsedMs = [](std::chrono::steady_clock::time_point since) {
            return static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
                    .count());
        };
        // Only the corners are grabbed: a whole screen takes far longer than a frame.
        auto corners = [&] {
            int n = 0;
            for (int cy : {home.y, home.y + home.height - 12}) {
                const ScreenRect band{home.x, cy, home.width, 12};
                n += testsupport::grabScreen(band).count(0x000000, band, 39);
            }
            return n;
        };
        // The compositor starts; how long the board stays cut to a shape (-1: past the bound).
        auto compositorStarts = [&] {
            if (!x.startCompositor()) {
                ADD_FAILURE() << x.error();
                return -1;
            }
            const auto known = std::chrono::steady_clock::now();
            if (!waitUntil([&] { return !boundingShaped(owner->c, id); }, 2000 * testsupport::kSanitizerSlowdown)) {
                ADD_FAILURE() << "the board is still cut to a shape under the compositor";
                return -1;
            }
            return elapsedMs(known);
        };
        // The compositor ends; how long the board's corners show black (-1: past the bound).
        auto compositorEnds = [&] {
            x.stopCompositor();
            const auto known = std::chrono::steady_clock::now();
            if (!waitUntil([&] { return corners() == 0; }, 2000 * testsupport::kSanitizerSlowdown)) {
                ADD_FAILURE() << "black corners after the compositor ended";
                return -1;
            }
            return elapsedMs(known);
        };
        // Three times what `measured` takes, `back` undoing it between the tries (none: a try failed).
        auto threeTries = [](const std::function<int()>& measured, const std::function<int()>& back) {
            std::vector<int> tries;
            for (int i = 0; i < 3; ++i) {
                if (i > 0 && back() < 0)
                    return std::vector<int>{};
                tries.push_back(measured());
                if (tries.back() < 0)
                    return std::vector<int>{};
            }
            return tries;
        };
        const int frameBoundMs = 100 * testsupport::kSanitizerSlowdown;
        if (situation.when == kAfterTheBoard) {
            noBlackCorners("before the compositor");
            const std::vector<int> tries = threeTries(compositorStarts, compositorEnds);
            ASSERT_FALSE(tries.empty());
            EXPECT_LE(*std::min_element(tries.begin(), tries.end()), frameBoundMs)
                << "the board took its whole window back after " << ::testing::PrintToString(tries) << " ms";
        }
        if (situation.when == kEndsMidLesson) {
            noBlackCorners("under the compositor");
            const std::vector<int> tries = threeTries(compositorEnds, compositorStarts);
            ASSERT_FALSE(tries.empty());
            EXPECT_LE(*std::min_element(tries.begin(), tries.end()), frameBoundMs)
                << "black corners for " << ::testing::PrintToString(tries) << " ms after the compositor ended";
        }
        noBlackCorners("docked");

        pack("to full height");
        ASSERT_TRUE(waitUntil([&] { return testsupport::windowRect(id).height > home.height; }, 5000)) << "full height";
        noBlackCorners("full height");
        pack("back to the lower half");
        ASSERT_TRUE(waitUntil([&] { return testsupport::windowRect(id).height == home.height; }, 5000)) << "lower half";
        const ScreenRect back = atRest(id);
        EXPECT_EQ(back.y, home.y) << "back from full height at " << back.x << "," << back.y << ", docked at " << home.x
                                  << "," << home.y;
        EXPECT_EQ(back.x, home.x);
        noBlackCorners("docked again");

        ASSERT_TRUE(say("toolbar", R"({"directives":"SetBoardVisible","arg":{"visible":0}})"));
        ASSERT_TRUE(waitUntil([&] { return testsupport::windowRect(id).x > 1920 - home.width / 8; }, 5000)) << "folded";
        onlyTheTab("folded over the desktop", isDesktop);

        x11test::ChildWindow whiteboard;
        ASSERT_NE(whiteboard.start("FullClass", "whiteboard", "fullscreen"), 0u);
        ASSERT_TRUE(waitUntil([&] { return desktop->activeWindow() == whiteboard.id(); }, 5000));
        onlyTheTab("folded over the whiteboard", isWhite);
        ASSERT_TRUE(say("toolbar", R"({"directives":"SetBoardVisible","arg":{"visible":1}})"));
        ASSERT_TRUE(waitUntil([&] { return testsupport::windowRect(id).x == home.x; }, 5000)) << "opened";
        noBlackCorners("over the whiteboard");

        board.signal(SIGTERM);
        EXPECT_EQ(board.waitExit(), 0) << board.output();
        whiteboard.stop();
        x.stopCompositor();
    }
}

// Every word the board dispatches on with each wrong shape in each member it
// reads, text that is not JSON, and a burst of collapse and expand words: the
// board stays up, writes no dump, names every refused message in its log, comes
// back to its place, and still collapses, expands and draws after.
TEST_F(OverlayBoardProcess, WrongShapesOfEveryWordChangeNothingAndTheBoardStillWorks) {
    ChildProcess board;
    ASSERT_TRUE(start(board, {ownerArg()}));
    ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << board.output();
    const platform::WindowId id = shownBoard();
    ASSERT_TRUE(waitUntil([&] { return busLines({"homeRequestUserInfo"}) == 1; })) << board.output();

    kbusd_test::RawClient peer;
    ASSERT_TRUE(kbusd_test::peerLogin(peer, broker.port(), "hostile"));
    auto send = [&](const std::string& type, const std::string& data) {
        const bool sent = peer.publish(kShared, testsupport::businessBody(type, data));
        for (KBUS::kbus_requestMsg answer; peer.readFrame(answer, 0);) {
        }
        return sent;
    };
    struct Row {
        std::string type;
        std::string templ;            // "$" takes the shape
        std::string path;             // the member the fault names
        std::set<std::string> taken;  // shapes that are no fault here
    };
    const std::set<std::string> anyText{"string", "digit string", "null", "missing", "2^31", "2^63", "1e308",
                                        "NaN text", "negative", "control bytes", "invalid UTF-8"};
    const std::vector<Row> rows = {
        {"toolbar", R"({"directives":"SetBoardVisible","arg":{"visible":$}})", "arg.visible",
         {"digit string", "negative"}},
        {"toolbar", R"({"directives":"ctrlWndChanged","arg":{"id":$}})", "arg.id", {"digit string", "negative"}},
        {"toolbar", R"({"directives":"toolbarStateChanged","arg":{"key":"fullHeight","fullHeight":$}})",
         "arg.fullHeight", {"digit string", "negative"}},
        {"toolbar", R"({"directives":"onToolbarDisplayChanged","arg":{"fullHeight":$}})", "arg.fullHeight",
         {"digit string", "null", "missing", "negative"}},
        {"toolbar", R"({"directives":"toolbarStateChanged","arg":{"key":$,"fullHeight":80}})", "arg.key", anyText},
        {"toolbar", R"({"directives":$,"arg":{"visible":0}})", "directives", anyText},
        {"home", R"({"directives":"homeResponseUserInfo","arg":{"userInfo":{"sso_tgt":$,"uid":"u1"}}})",
         "arg.userInfo.sso_tgt", anyText},
        {"home", R"({"directives":"homeResponseUserInfo","arg":{"userInfo":{"sso_tgt":"t","uid":$}}})",
         "arg.userInfo.uid", anyText},
    };
    std::map<std::string, int> expected;
    for (const Row& row : rows)
        for (const auto& shape : testsupport::wrongShapes()) {
            ASSERT_TRUE(send(row.type, testsupport::withShape(row.templ, shape))) << row.path << " " << shape.name;
            expected[row.path] += row.taken.count(shape.name) == 0;
        }
    for (const std::string& text : testsupport::brokenTexts())
        ASSERT_TRUE(send("toolbar", text));

    auto refusals = [&](const std::vector<std::string>& parts) {
        int n = 0;
        const std::string log = testsupport::readFile(folder + "/log_0.log");
        for (size_t at = 0; (at = log.find("bus message refused:", at)) != std::string::npos;) {
            const size_t end = log.find('\n', at);
            const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
            n += std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return line.find(p) != std::string::npos; });
            at = end;
        }
        return n;
    };
    for (const auto& e : expected)
        EXPECT_TRUE(waitUntil([&] { return refusals({e.first + ": "}) >= e.second || !board.running(); }, 15000))
            << e.first << ": " << refusals({e.first + ": "}) << " of " << e.second;
    // The broken texts went last: they may still be on their way.
    const std::vector<std::string> notJson{"topic \"shared-bussiness-0\"", "type \"toolbar\"", "not JSON"};
    const int broken = static_cast<int>(testsupport::brokenTexts().size());
    EXPECT_TRUE(waitUntil([&] { return refusals(notJson) >= broken || !board.running(); }, 15000))
        << refusals(notJson) << " of " << broken << " texts refused as not JSON";
    ASSERT_TRUE(board.running()) << board.output();
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".dmp") << entry.path();

    // A burst of collapse and expand words ends expanded, at home (where the
    // accepted full heights above left it); a valid collapse and expand still work.
    const ScreenRect home = testsupport::windowRect(id);
    for (const char* visible : {"0", "1", "0", "1", "0", "1"})
        ASSERT_TRUE(send("toolbar", std::string(R"({"directives":"SetBoardVisible","arg":{"visible":)") + visible + "}}"));
    ASSERT_TRUE(waitUntil([&] { return busLines({"setToolbarState"}) >= 6; })) << "the burst's toggles";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last slide ends
    EXPECT_TRUE(waitUntil([&] {
        const ScreenRect now = testsupport::windowRect(id);
        return now.x == home.x && now.y == home.y;
    })) << "not back home after the burst: " << testsupport::windowRect(id).x << "," << testsupport::windowRect(id).y
       << " home " << home.x << "," << home.y;
    ASSERT_TRUE(send("toolbar", R"({"directives":"SetBoardVisible","arg":{"visible":"0"}})"));
    EXPECT_TRUE(waitUntil([&] { return testsupport::windowRect(id).x > 1920 - home.width / 8; })) << "collapsed";
    ASSERT_TRUE(send("toolbar", R"({"directives":"SetBoardVisible","arg":{"visible":1}})"));
    EXPECT_TRUE(waitUntil([&] {
        const ScreenRect now = testsupport::windowRect(id);
        return now.x == home.x && now.y == home.y;
    })) << "expanded";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int x0 = home.x + home.width * 3 / 10, x1 = home.x + home.width * 7 / 10, y = home.y + home.height * 3 / 10;
    drag(x0, y, x1, y);
    EXPECT_TRUE(waitUntil([&] { return inkAlong(grab(), x0 + 30, x1 - 30, y, isWhite) == 1.0; }, 5000)) << "white stroke";
    board.signal(SIGTERM);
    EXPECT_EQ(board.waitExit(), 0) << board.output();
}

}  // namespace
