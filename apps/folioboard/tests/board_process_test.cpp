// folioboard as a process: how it ends, its one instance, crashes, and drawing
// under a real X server after the toolbar's pen word.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <memory>
#include <regex>
#include <set>
#include <map>
#include <algorithm>
#include <cstdlib>
#include <thread>

#include <QColor>
#include <QImage>

#include "apps/folioboard/tests/board_process.h"
#include "apps/folioboard/tests/bus_peer.h"
#include "testsupport/broker_process.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/child_process.h"
#include "testsupport/eraser_picture.h"
#include "testsupport/hand_encoded.h"
#include "testsupport/hostile_shapes.h"
#include "testsupport/sanitizer_build.h"
#include "testsupport/x_session.h"
#include "testsupport/two_pointers.h"
#include "testsupport/xtest_input.h"

namespace {

namespace fs = std::filesystem;
using boardtest::BoardProcess;
using boardtest::Subscriber;
using testsupport::waitUntil;

const char kTitle[] = "SolvantaVexa-白板";
const std::string kStartTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
const std::string kUserInfo =
    "shared-bussiness-0\thome\t{\"directives\":\"homeRequestUserInfo\",\"from\":\"folioboard\"}";

// The screen as the X server has it.
QImage grabScreen() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return QImage();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int w = screen->width_in_pixels, h = screen->height_in_pixels;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, w, h, ~0u), nullptr);
    QImage image;
    if (reply && xcb_get_image_data_length(reply) >= w * h * 4)
        image = QImage(xcb_get_image_data(reply), w, h, w * 4, QImage::Format_RGB32).copy();
    free(reply);
    xcb_disconnect(c);
    return image;
}

// A broker, a watcher of what the board says, and the board's folder, in a home of their own.
struct Rig {
    int resetTmp = ::setenv("TMPDIR", kStartTmp.c_str(), 1);
    kbusd_test::TempHome home;
    kbusd_test::BrokerProcess broker{home.path() + "/kbusd"};
    std::unique_ptr<Subscriber> watcher;

    bool startBus() {
        if (!broker.start())
            return false;
        watcher = std::make_unique<Subscriber>(home.path(), home.path() + "/watched.txt",
                                               std::vector<std::string>{"shared-bussiness-0", "kernelservice-bussiness0"});
        return watcher->ready();
    }
    bool say(const std::string& topic, const std::string& type, const std::string& json) {
        return boardtest::publish(home.path(), topic, type, json);
    }
};

TEST(BoardProcess, EndsWithStatusOneWhenTheBusCannotStart) {
    for (const char* config : {"", "<login><username>only</username>"}) {  // "" : no file at all
        Rig rig;
        BoardProcess board(rig.home.path(), /*withConfig=*/false);
        if (*config)
            boardtest::writeFile(board.folder() + "/config/folio_config.xml", config);
        const pid_t pid = board.start({"QT_QPA_PLATFORM=offscreen"});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(board.waitExit(pid), 1) << config;
        EXPECT_NE(board.stderrText(pid).find("folio_config.xml"), std::string::npos) << board.stderrText(pid);
    }
}

TEST(BoardProcess, LogoutExitAndTerminationEndWithStatusZero) {
    Rig rig;
    ASSERT_TRUE(rig.startBus());
    BoardProcess board(rig.home.path());
    for (const std::string directive : {"homeUserLogoutSuccess", "homeUserExitSuccess", "SIGTERM", "SIGINT"}) {
        const pid_t pid = board.start({"QT_QPA_PLATFORM=offscreen"});
        ASSERT_GT(pid, 0);
        // Connected once its user-info request is out. The watcher also hears the words
        // this test says, the last one maybe only now: the request itself is counted.
        const auto requests = [&] {
            const auto lines = rig.watcher->lines();
            return std::count(lines.begin(), lines.end(), kUserInfo);
        };
        const auto before = requests();
        ASSERT_TRUE(waitUntil([&] { return requests() > before; })) << directive;
        if (directive == "SIGTERM")
            ::kill(pid, SIGTERM);
        else if (directive == "SIGINT")
            ::kill(pid, SIGINT);
        else
            ASSERT_TRUE(rig.say("shared-bussiness-0", "home", "{\"directives\":\"" + directive + "\"}"));
        EXPECT_EQ(board.waitExit(pid), 0) << directive << board.stderrText(pid);
    }
}

// The board on a private X desktop.
class BoardOnDesktop : public ::testing::Test {
 protected:
    void SetUp() override {
        ASSERT_TRUE(x.start()) << x.error();
        desktop = platform::make_x11_desktop_windows();
        ASSERT_TRUE(desktop);
        ASSERT_TRUE(rig.startBus());
        board = std::make_unique<BoardProcess>(rig.home.path());
    }

    // The board's window when it is shown, else 0.
    platform::WindowId shownBoard() {
        for (const auto& w : desktop->topLevelWindows())
            if (w.title == kTitle && w.visible)
                return w.id;
        return 0;
    }

    pid_t startBoard() {
        const size_t before = rig.watcher->lines().size();
        const pid_t pid = board->start({"QT_QPA_PLATFORM=xcb"});
        EXPECT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << "no board window";
        EXPECT_TRUE(waitUntil([&] { return rig.watcher->lines().size() > before; })) << "no bus connection";
        return pid;
    }

    // The toolbar's red pen word, then drags until a stroke reports the red pen;
    // the stroke's centre pixels on the screen are red (screenshot kept as `shot`).
    // Draws a red stroke from x 400 to 1000 along y 300, or 100 px lower for each
    // try the board needed to take the red pen (the rows above keep the white
    // strokes of those tries); its row goes to `row`.
    void drawsARedStroke(const std::string& shot, int* row = nullptr) {
        const std::string pen =
            "{\"directives\":\"pen\",\"arg\":{\t\t\"pen\":{\"type\":0,\"thicknessIndex\":3,\"thickness\":8.000000,"
            "\"color\":16711680,\"colorWeb\":\"#ff0000\"},\t\t\"eraser\":{\"width\":80,\"height\":105,\"index\":0}}}";
        auto strokeReports = [&] {
            std::vector<std::string> reports;
            for (const auto& line : rig.watcher->lines())
                if (line.find("\"eventid\":\"00000002\"") != std::string::npos)
                    reports.push_back(line);
            return reports;
        };
        // The board may still be subscribing when the word goes out: the word is said
        // again until a stroke reports the red pen (each stroke on a line of its own).
        using testsupport::runTool;
        int y = 0;
        bool redPen = false;
        for (int attempt = 0; attempt < 5 && !redPen; ++attempt) {
            ASSERT_TRUE(rig.say("toolbar-state-persistent", "toolbar", pen));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            y = 300 + 100 * attempt;
            const size_t before = strokeReports().size();
            ASSERT_EQ(runTool("xdotool", {"mousemove", "400", std::to_string(y), "mousedown", "1"}), 0);
            for (int x = 420; x <= 1000; x += 20)
                ASSERT_EQ(runTool("xdotool", {"mousemove", std::to_string(x), std::to_string(y)}), 0);
            ASSERT_EQ(runTool("xdotool", {"mouseup", "1"}), 0);
            ASSERT_TRUE(waitUntil([&] { return strokeReports().size() > before; })) << "no stroke reported";
            redPen = strokeReports().back().find("\"color\":\"#ff0000\"") != std::string::npos;
        }
        ASSERT_TRUE(redPen) << "the board never took the red pen";
        if (row) *row = y;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        const QImage screen = grabScreen();
        ASSERT_FALSE(screen.isNull());
        screen.save(QString::fromStdString(testsupport::outputDir() + "/" + shot));
        int red = 0, checked = 0;
        for (int x = 450; x <= 950; x += 25, ++checked) {
            const QColor c = screen.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
        EXPECT_EQ(red, checked) << "centre pixels of the stroke are not red (screenshot kept)";
    }

    // The toolbar's eraser word, said again until an eraser stroke is reported
    // (each wipes along y 450 from x 1300 to 1400).
    void takesTheEraser(testsupport::XTestInput& input) {
        const std::string eraser =
            "{\"directives\":\"eraser\",\"arg\":{\"pen\":{\"type\":0,\"thicknessIndex\":3,\"thickness\":8.0,"
            "\"color\":16711680},\"eraser\":{\"width\":80,\"height\":105,\"index\":0}}}";
        const auto eraserReports = [&] {
            const auto lines = rig.watcher->lines();
            return std::count_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("\"eventid\":\"00000003\"") != std::string::npos; });
        };
        bool erasing = false;
        for (int attempt = 0; attempt < 5 && !erasing; ++attempt) {
            ASSERT_TRUE(rig.say("toolbar-state-persistent", "toolbar", eraser));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const auto before = eraserReports();
            input.drag(1300, 450, 1400, 450, 10, 10);
            erasing = waitUntil([&] { return eraserReports() > before; }, 3000);
        }
        ASSERT_TRUE(erasing) << "the board never took the eraser";
    }

    // The board's text log so far (the writer flushes at least every 3 s).
    std::string boardLog() const {
        std::string text;
        for (const auto& entry : fs::directory_iterator(board->folder()))
            if (entry.path().extension() == ".log")
                text += boardtest::readFile(entry.path().string());
        return text;
    }
    // Refusal lines that hold every part.
    int refusals(const std::vector<std::string>& parts) const {
        const std::string log = boardLog();
        int n = 0;
        size_t at = 0;
        while ((at = log.find("bus message refused:", at)) != std::string::npos) {
            const size_t end = log.find('\n', at);
            const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
            n += std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return line.find(p) != std::string::npos; });
            at = end;
        }
        return n;
    }
    int dumps() const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(board->folder()))
            n += entry.path().extension() == ".dmp";
        return n;
    }
    bool alive(pid_t pid) { return board->waitExit(pid, 0) == -1; }

    testsupport::XSession x;
    std::unique_ptr<platform::DesktopWindows> desktop;
    Rig rig;
    std::unique_ptr<BoardProcess> board;
};

TEST_F(BoardOnDesktop, ASecondStartHandsOverAndBringsTheHiddenBoardBack) {
    const pid_t first = startBoard();
    struct stat st {};
    ASSERT_EQ(::stat((rig.home.path() + "/runtime/kestrum.vztfolioboard").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u) << "the hand-over socket is open to other users";
    ASSERT_TRUE(rig.say("shared-bussiness-0", "GotoDesktop", "{}"));
    ASSERT_TRUE(waitUntil([&] { return shownBoard() == 0; })) << "GotoDesktop did not hide the board";

    const auto started = std::chrono::steady_clock::now();
    const pid_t second = board->start({"QT_QPA_PLATFORM=xcb"}, {"--from", "home"});
    EXPECT_EQ(board->waitExit(second, 5000), 0);
    // About 0.3 s even on a busy machine (mostly loading the program); the bound
    // leaves room for test machines that run many tests at once.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    // Its one line says so, for whoever started it (suite-run reads it).
    EXPECT_NE(board->stderrText(second).find("folioboard: already runs (pid " + std::to_string(first) +
                                             "); this start ends\n"),
              std::string::npos) << board->stderrText(second);

    ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << "the board did not come back";
    EXPECT_TRUE(waitUntil([&] { return desktop->activeWindow() == shownBoard(); })) << "the board is not active";
    ::kill(first, SIGTERM);
    EXPECT_EQ(board->waitExit(first), 0);
}

TEST_F(BoardOnDesktop, StartsAfterAKillAndLeavesADumpWhenItCrashes) {
    const pid_t killed = startBoard();
    ::kill(killed, SIGKILL);
    EXPECT_EQ(board->waitExit(killed), 128 + SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return shownBoard() == 0; }));

    const pid_t next = startBoard();
    ASSERT_NE(shownBoard(), 0u) << "the next start did not run";
    ::kill(next, SIGSEGV);
    EXPECT_EQ(board->waitExit(next, 20000), 128 + SIGSEGV);
    int dumps = 0;
    const std::regex name(R"(folioboard_\d{8}_\d{6}\.dmp)");
    for (const auto& entry : fs::directory_iterator(board->folder()))
        dumps += std::regex_match(entry.path().filename().string(), name);
    EXPECT_EQ(dumps, 1);
}


TEST_F(BoardOnDesktop, ARedPenWordThenADragDrawsARedStroke) {
    const pid_t pid = startBoard();
    drawsARedStroke("red_pen_stroke.png");

    // A pen that comes to rest has ink under it at once, not after the board's
    // 50 ms hold (below the strokes the red pen drew).
    testsupport::XTestInput input;
    const int restingBoundMs = 35 * testsupport::kSanitizerSlowdown;
    const double ms = input.restingPenInkFirstMs(400, 800, 900, 30, 0xff0000, restingBoundMs);
    EXPECT_GE(ms, 0) << "no ink under the resting pen within " << restingBoundMs << " ms (the hold alone takes 50)";

    // After the pen rested mid-stroke, the next motion's ink shows at once, not
    // at the next hold.
    const double afterRest = input.afterRestInkMs(900, 1300, 900, 0xff0000, 120);
    input.release();
    input.sync();
    EXPECT_GE(afterRest, 0) << "no ink under the pen after a rest";
    EXPECT_LT(afterRest, 10 * testsupport::kSanitizerSlowdown) << "ink after a rest waited for the hold";
    ::kill(pid, SIGTERM);
    EXPECT_EQ(board->waitExit(pid), 0);
}

// A wipe with the eraser over red pen strokes, its first motion long (60 px) or
// short (2 px), then on in 2-px steps: the eraser's picture lies centred on the
// pointer after every motion, and at the release the ink where its centre lay is
// gone while the ink past its edge stays.
TEST_F(BoardOnDesktop, TheErasersPictureStaysOnThePointerThroughAWipe) {
    const pid_t pid = startBoard();
    int firstRow = 0;  // from x 400 to 1000; the second stroke 200 px below it
    ASSERT_NO_FATAL_FAILURE(drawsARedStroke("strokes_to_wipe.png", &firstRow));
    const int secondRow = firstRow + 200;
    testsupport::XTestInput input;
    ASSERT_TRUE(input.ok());
    const auto red = [](const QImage& screen, int x, int y) {
        for (int dy = -6; dy <= 6; ++dy) {
            const QColor c = screen.pixelColor(x, y + dy);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                return true;
        }
        return false;
    };
    // (20-px steps 10 ms apart: the ink of a stroke drawn faster comes out thin.)
    input.drag(400, secondRow, 1000, secondRow, 30, 10 * testsupport::kSanitizerSlowdown);
    ASSERT_TRUE(waitUntil([&] { return red(grabScreen(), 900, secondRow); })) << "no second stroke";

    ASSERT_NO_FATAL_FAILURE(takesTheEraser(input));

    for (const auto& [y, firstMotion] : {std::pair{firstRow, 60}, std::pair{secondRow, 2}}) {
        SCOPED_TRACE("first motion " + std::to_string(firstMotion));
        const testsupport::WipeSeen seen =
            testsupport::wipeRight(input, 500, y, firstMotion, 20, {0, 0, 1920, 1000}, 1000 * testsupport::kSanitizerSlowdown);
        input.release();
        input.sync();
        EXPECT_EQ(seen.offCentre, "") << "the picture's centre off the pointer (dx,dy@x)";
        const int centre = seen.centreX, beyond = seen.picture.x + seen.picture.width + 20;  // past its right edge
        QImage screen;
        EXPECT_TRUE(waitUntil([&] { return !red(screen = grabScreen(), centre, y); }, 3000))
            << "ink left where the picture's centre lay, " << centre - seen.pointerX << " px right of the pointer";
        EXPECT_TRUE(red(screen, beyond, y)) << "ink wiped past the picture's edge";
        if (HasFailure())
            screen.save(QString::fromStdString(testsupport::outputDir() + "/wipe_" + std::to_string(firstMotion) + ".png"));
    }
    ::kill(pid, SIGTERM);
    EXPECT_EQ(board->waitExit(pid), 0);
}

// A dot, then 100 ms later a press 2 px beside it (Qt sends that press as a
// double-click) and a stroke from there: with the pen the stroke is ink along its
// whole length; with the eraser the second dab wipes on along a stroke.
TEST_F(BoardOnDesktop, APressJustAfterADotBesideItDrawsAndErases) {
    const pid_t pid = startBoard();
    int row = 0;  // of a red stroke from x 400 to 1000
    ASSERT_NO_FATAL_FAILURE(drawsARedStroke("red_stroke_to_dab.png", &row));
    testsupport::XTestInput input;
    ASSERT_TRUE(input.ok());
    const int stepMs = 10 * testsupport::kSanitizerSlowdown;
    // Red within the box from (x0, y0) to (x1, y1).
    const auto red = [](const QImage& screen, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const QColor c = screen.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    };

    // Down from beside a dot, right of the red stroke.
    const int x = 1300, length = 160;
    input.dotThenDrag(x, row, x + 2, row + 1, x + 2, row + 1 + length, length / 10, stepMs);
    std::string missing;
    QImage screen;
    EXPECT_TRUE(waitUntil([&] {
        missing.clear();
        screen = grabScreen();
        for (int along = row + 10; along <= row + length - 10; along += 10)
            if (!red(screen, x - 6, along, x + 8, along))
                missing += " " + std::to_string(along - row);
        return missing.empty();
    }, 5000)) << "no ink this far below the dot:" << missing;

    // The eraser's dab on the red stroke, and 100 ms later a wipe begun beside it.
    ASSERT_NO_FATAL_FAILURE(takesTheEraser(input));
    const int dab = 500, wipedTo = 650;
    input.dotThenDrag(dab, row, dab + 2, row + 1, wipedTo, row + 1, 15, stepMs);
    EXPECT_TRUE(waitUntil([&] { return !red(screen = grabScreen(), wipedTo - 40, row - 6, wipedTo - 40, row + 6); }, 3000))
        << "the second dab's wipe left the ink it went over";
    EXPECT_TRUE(red(screen, 850, row - 6, 850, row + 6)) << "ink wiped past the wipe";
    if (HasFailure())
        screen.save(QString::fromStdString(testsupport::outputDir() + "/dot_then_stroke.png"));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(board->waitExit(pid), 0);
}

// Two pointers on the board at once (testsupport/two_pointers.h).
using testsupport::TwoPointers;

class TwoPointersOnTheBoard : public BoardOnDesktop, public ::testing::WithParamInterface<TwoPointers> {};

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
    const pid_t pid = startBoard();
    // (Its strokes lie left of x 1000, away from what follows.)
    ASSERT_NO_FATAL_FAILURE(drawsARedStroke("two_pointers_red_pen.png"));

    const auto isRed = [](const QImage& s, int x, int y) {
        const QColor p = s.pixelColor(x, y);
        return p.red() > 200 && p.green() < 80 && p.blue() < 80;
    };
    // Red within 6 px above or below (x, y).
    const auto redAcross = [&](const QImage& s, int x, int y) {
        for (int dy = -6; dy <= 6; ++dy)
            if (isRed(s, x, y + dy))
                return true;
        return false;
    };
    // The columns 10 px apart along the row from x0 to x1 without ink, and how many.
    const auto missingAlong = [&](const QImage& s, int x0, int x1, int y, int* missing) {
        return testsupport::missingAlong([&](int x, int row) { return redAcross(s, x, row); }, x0, x1, y, missing);
    };
    const int stepMs = 12 * testsupport::kSanitizerSlowdown;
    const int tapX = 1750, tapY = 350;  // on the empty page, away from every line
    QImage screen;

    if (!c.eraser) {
        // 6-px motions along 300 px; the tap after the 20th, about 250 ms in.
        const int x0 = 1150, x1 = 1450, rows[] = {560, 760};
        drawing.dragWhileAnotherTaps(other, tapX, tapY, 20, x0, rows[0], x1, rows[0], 50, stepMs);
        drawing.drag(x0, rows[1], x1, rows[1], 50, stepMs);
        // All but the ends; the engine may thin a stroke's last point or two.
        std::string gaps;
        const bool inked = waitUntil([&] {
            screen = grabScreen();
            gaps.clear();
            bool whole = true;
            for (const int y : rows) {
                int missing = 0;
                const std::string where = missingAlong(screen, x0 + 10, x1 - 10, y, &missing);
                if (!where.empty())
                    gaps += " row " + std::to_string(y) + ", x" + where + ";";
                whole = whole && missing <= 2;  // of 29
            }
            return whole;
        }, 5000);
        EXPECT_TRUE(inked) << "no ink along the strokes at" << gaps << " (the first stroke, with the tap, along row "
                           << rows[0] << ")";
        int atTap = 0, offTheStrokes = 0;
        for (int y = 300; y <= 900; ++y)
            for (int x = 1050; x <= 1850; ++x) {
                if (!isRed(screen, x, y))
                    continue;
                atTap += std::abs(x - tapX) <= 10 && std::abs(y - tapY) <= 10;
                offTheStrokes += std::abs(y - rows[0]) > 12 && std::abs(y - rows[1]) > 12;
            }
        EXPECT_EQ(atTap, 0) << "ink at the " << pointers.otherName() << "'s tap";
        EXPECT_LT(offTheStrokes, 30) << "ink off the strokes: the next stroke joined the first";
    } else {
        // Five lines across the wipe's way, drawn with the mouse before the eraser is taken
        // (whose wipe along row 450 ends short of them).
        const int rows[] = {560, 620, 680, 740, 800}, wipeX = 1400;
        for (const int y : rows) {
            mouse.drag(1150, y, 1650, y, 25, 10 * testsupport::kSanitizerSlowdown);
            ASSERT_TRUE(waitUntil([&] { return redAcross(grabScreen(), 1550, y); })) << "no line along row " << y;
        }
        ASSERT_NO_FATAL_FAILURE(takesTheEraser(mouse));
        // Down through the lines in 6-px motions; the tap after the 20th (at row 620).
        drawing.dragWhileAnotherTaps(other, tapX, tapY, 20, wipeX, 500, wipeX, 860, 60, stepMs);
        const auto lift = std::chrono::steady_clock::now();
        std::string left;
        const bool wiped = waitUntil([&] {
            screen = grabScreen();
            left.clear();
            for (const int y : rows)
                for (const int x : {wipeX - 20, wipeX, wipeX + 20})
                    if (redAcross(screen, x, y))
                        left += " " + std::to_string(x) + "," + std::to_string(y);
            return left.empty();
        }, 3000);
        EXPECT_TRUE(wiped) << "ink left where the eraser went (x,y):" << left;
        for (const int y : rows)
            EXPECT_TRUE(redAcross(screen, wipeX - 150, y) && redAcross(screen, wipeX + 150, y))
                << "the line along row " << y << " wiped past the eraser";
        std::this_thread::sleep_for(std::chrono::seconds(1) - (std::chrono::steady_clock::now() - lift));
        screen = grabScreen();
        int picture = 0;
        for (int y = 300; y < 1000; ++y)
            for (int x = 1100; x < 1920; ++x)
                picture += testsupport::isEraserPixel(screen.pixel(x, y) & 0xffffff);
        EXPECT_LT(picture, 30) << "pixels of the eraser's picture 1 s after the lift";
    }
    if (HasFailure())
        screen.save(QString::fromStdString(testsupport::outputDir() + "/two_pointers_" + c.drawing +
                                           (c.eraser ? "_wipes.png" : "_draws.png")));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(board->waitExit(pid), 0);
}

INSTANTIATE_TEST_SUITE_P(BoardOnDesktop, TwoPointersOnTheBoard,
                         ::testing::ValuesIn(testsupport::everyTwoPointers()), testsupport::twoPointersName);

// The board hidden while the pen is down (the desktop word) ends the stroke
// there: brought back, a press starts a stroke of its own, and no line joins
// the old stroke's end to it (screenshot kept).
TEST_F(BoardOnDesktop, HiddenMidStrokeTheBoardEndsTheStrokeAndTheNextPressStartsAnother) {
    const pid_t pid = startBoard();
    testsupport::XTestInput input;
    ASSERT_TRUE(input.ok());
    // The board's green, and the pen's ink on it (white at start).
    const auto green = [](const QImage& screen, QPoint p) {
        const QColor c = screen.pixelColor(p);
        return c.red() == 0x12 && c.green() == 0x2c && c.blue() == 0x2a;
    };
    // (A stroke drawn fast is thin: any of the pixels 3 above and below will do.)
    const auto inked = [](const QImage& screen, QPoint p) {
        for (int dy = -3; dy <= 3; ++dy)
            if (screen.pixelColor(p + QPoint(0, dy)).lightness() > 160)
                return true;
        return false;
    };
    const auto strokeUnderWay = [&](int y) {
        input.move(400, y);
        input.press();
        for (int x = 420; x <= 800; x += 20)
            input.move(x, y);
        input.sync();
        return waitUntil([&] { return inked(grabScreen(), {780, y}); });
    };
    ASSERT_TRUE(waitUntil([&] { return green(grabScreen(), {960, 300}); })) << "the board does not show";
    ASSERT_TRUE(strokeUnderWay(300)) << "no ink under the pen";
    ASSERT_TRUE(rig.say("shared-bussiness-0", "GotoDesktop", "{}"));
    ASSERT_TRUE(waitUntil([&] { return shownBoard() == 0; })) << "GotoDesktop did not hide the board";
    input.move(600, 500);
    input.release();
    input.sync();

    const pid_t second = board->start({"QT_QPA_PLATFORM=xcb"}, {"--from", "home"});
    EXPECT_EQ(board->waitExit(second, 5000), 0);
    ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0 && green(grabScreen(), {960, 300}); }))
        << "the board did not come back";
    EXPECT_TRUE(strokeUnderWay(700)) << "no ink under the pen after the board came back";
    input.release();
    input.sync();

    const QImage screen = grabScreen();
    screen.save(QString::fromStdString(testsupport::outputDir() + "/hidden_mid_stroke.png"));
    EXPECT_TRUE(inked(screen, {600, 300})) << "the stroke ended by the hide is gone";
    EXPECT_TRUE(inked(screen, {420, 700})) << "the new stroke does not start at its press";
    // A line from the old stroke's end to the new one would cross every row between them.
    for (int y = 400; y <= 600; y += 100) {
        int ink = 0;
        for (int x = 0; x < screen.width(); ++x)
            ink += !green(screen, {x, y});
        EXPECT_EQ(ink, 0) << "ink between the strokes on the row " << y;
    }
    ::kill(pid, SIGTERM);
    EXPECT_EQ(board->waitExit(pid), 0);
}

// Every word the board dispatches on, with each wrong shape in each member it
// reads, from a client of our own: the board stays up, writes no dump, names
// each refused message in its log, and still draws in the pen colour after.
TEST_F(BoardOnDesktop, WrongShapesOfEveryWordChangeNothingAndTheRedPenStillDraws) {
    const pid_t pid = startBoard();
    kbusd_test::RawClient peer;
    ASSERT_TRUE(kbusd_test::peerLogin(peer, rig.broker.port(), "hostile"));
    const std::string pen = R"("pen":{"type":4,"thicknessIndex":2,"thickness":5.0,"color":255})";
    const std::string eraser = R"("eraser":{"width":115,"height":137,"index":2})";
    struct Row {
        std::string type;   // type word
        std::string templ;  // "$" takes the shape
        std::string path;   // the member the fault names
        std::set<std::string> taken;  // shapes that are no fault here
    };
    const std::set<std::string> optional{"null", "missing"};
    const std::set<std::string> anyText{"string", "digit string", "null", "missing", "2^31", "2^63", "1e308",
                                        "NaN text", "negative", "control bytes", "invalid UTF-8"};
    const std::vector<Row> rows = {
        {"toolbar", R"({"directives":"pen","arg":{"pen":{"type":$,"thickness":5.0},)" + eraser + "}}", "arg.pen.type", optional},
        {"toolbar", R"({"directives":"pen","arg":{"pen":{"thickness":$,"color":255},)" + eraser + "}}", "arg.pen.thickness", optional},
        {"toolbar", R"({"directives":"pen","arg":{"pen":{"thicknessIndex":$},)" + eraser + "}}", "arg.pen.thicknessIndex", optional},
        {"toolbar", R"({"directives":"select","arg":{"pen":{"color":$},)" + eraser + "}}", "arg.pen.color", optional},
        {"toolbar", R"({"directives":"eraser","arg":{)" + pen + R"(,"eraser":{"width":$,"height":150}}})", "arg.eraser.width", {}},
        {"toolbar", R"({"directives":"eraser","arg":{)" + pen + R"(,"eraser":{"width":120,"height":$}}})", "arg.eraser.height", {}},
        {"toolbar", R"({"directives":"eraser","arg":{)" + pen + R"(,"eraser":{"width":120,"height":150,"index":$}}})", "arg.eraser.index", optional},
        {"toolbar", R"({"directives":"select","arg":{"pen":$}})", "arg.pen", {"object", "null", "missing"}},
        {"toolbar", R"({"directives":"eraser","arg":$})", "arg", {"object", "null", "missing"}},
        {"toolbar", R"({"directives":$,"arg":{}})", "directives", anyText},
        {"AIboard", R"({"directives":"setAIBoardStatus","arg":{"status":$}})", "arg.status", {}},
        {"home", R"({"directives":"homeUserLoginSuccess","arg":{"userInfo":{"sso_tgt":$,"uid":"u1"}}})", "arg.userInfo.sso_tgt", anyText},
        {"home", R"({"directives":"homeResponseUserInfo","arg":{"userInfo":{"sso_tgt":"t","uid":$}}})", "arg.userInfo.uid", anyText},
    };
    std::map<std::string, int> expected;  // path -> refused messages
    for (const Row& row : rows)
        for (const auto& shape : testsupport::wrongShapes()) {
            const std::string data = testsupport::withShape(row.templ, shape);
            ASSERT_TRUE(peer.publish("shared-bussiness-0", testsupport::businessBody(row.type, data)))
                << row.path << " " << shape.name << "\n" << rig.broker.logText();
            for (KBUS::kbus_requestMsg answer; peer.readFrame(answer, 0);) {
            }
            expected[row.path] += row.taken.count(shape.name) == 0;
        }
    // The crashing eraser word also on the retained topic and as a plain message. The
    // board subscribes that topic once its bars are built, on a busy machine after this
    // word, and the broker drops a word of a topic nobody has subscribed: a keeper makes
    // the topic kept, so the word reaches the board at its subscription if not before.
    Subscriber keeper(rig.home.path(), rig.home.path() + "/kept.txt", {"toolbar-state-persistent"}, true);
    ASSERT_TRUE(keeper.ready());
    const std::string wide = R"({"directives":"eraser","arg":{"eraser":{"width":"wide","height":150}}})";
    ASSERT_TRUE(peer.publish("toolbar-state-persistent", testsupport::businessBody("toolbar", wide)));
    ASSERT_TRUE(peer.send(KBUS::kbus_requestMsg(100, "shared-bussiness-0",
                                                R"({"msgType":"toolbar",)" + wide.substr(1), 0, 0, "0101")));
    expected["arg.eraser.width"] += 2;
    for (const std::string& text : testsupport::brokenTexts())
        ASSERT_TRUE(peer.publish("shared-bussiness-0", testsupport::businessBody("toolbar", text)));

    for (const auto& e : expected) {
        SCOPED_TRACE(e.first);
        EXPECT_TRUE(waitUntil([&] { return refusals({e.first + ": "}) >= e.second || !alive(pid); }, 15000))
            << refusals({e.first + ": "}) << " of " << e.second << " refusals";
    }
    // The broken texts came last: wait for their refusals as for the others'.
    const int broken = static_cast<int>(testsupport::brokenTexts().size());
    EXPECT_TRUE(waitUntil([&] { return refusals({"type \"toolbar\"", "not JSON"}) >= broken || !alive(pid); }, 15000))
        << refusals({"type \"toolbar\"", "not JSON"}) << " of " << broken << " refusals of texts that are not JSON";
    EXPECT_GE(refusals({"topic \"toolbar-state-persistent\"", "directive \"eraser\"", "arg.eraser.width: "}), 1);
    ASSERT_TRUE(alive(pid)) << board->stderrText(pid);
    EXPECT_EQ(dumps(), 0);

    drawsARedStroke("red_pen_after_hostile_words.png");
    ::kill(pid, SIGTERM);
    EXPECT_EQ(board->waitExit(pid), 0);
}

// A bad tool state kept by the broker reaches the board first at every start:
// it is refused, and the board starts and runs, twice over.
TEST_F(BoardOnDesktop, ABadRetainedToolStateNeverStopsTheBoardStarting) {
    Subscriber keeper(rig.home.path(), rig.home.path() + "/kept.txt", {"toolbar-state-persistent"}, true);
    ASSERT_TRUE(keeper.ready());
    const std::string bad = R"({"directives":"eraser","arg":{"pen":{"type":4,"thicknessIndex":2,"thickness":5.0,)"
                            R"("color":255},"eraser":{"width":"wide","height":150,"index":2}}})";
    ASSERT_TRUE(rig.say("toolbar-state-persistent", "toolbar", bad));
    ASSERT_TRUE(keeper.waitFor("toolbar-state-persistent\ttoolbar\t" + bad));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const pid_t pid = startBoard();
        EXPECT_TRUE(waitUntil([&] { return refusals({"toolbar-state-persistent", "arg.eraser.width: "}) >= start || !alive(pid); }, 8000));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(alive(pid)) << board->stderrText(pid);
        EXPECT_NE(shownBoard(), 0u);
        ::kill(pid, SIGTERM);
        EXPECT_EQ(board->waitExit(pid), 0);
        ASSERT_TRUE(waitUntil([&] { return shownBoard() == 0; }));
    }
    EXPECT_EQ(dumps(), 0);
}

// The page bar in the running board: a press on its counter slides the page
// list in from the right edge (screenshot kept).
// A close from the window manager (Alt+F4) hides the board as its minimise button
// does: it tells the toolbar ("whiteboardState" 0) once, goes off the screen, and
// the program runs on; a second start brings it back. On a desktop with a compositor.
TEST_F(BoardOnDesktop, AWindowManagerCloseHidesTheBoardAsItsMinimiseButtonDoes) {
    ASSERT_TRUE(x.startCompositor());
    const pid_t pid = startBoard();
    const std::string hidden =
        "shared-bussiness-0\ttoolbar\t{\"arg\":{\"state\":0},\"directives\":\"whiteboardState\"}";
    auto notices = [&](size_t from) {
        const auto lines = rig.watcher->lines();
        return static_cast<int>(std::count(lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end(), hidden));
    };
    // The board's green where no bar lies.
    auto boardShows = [] {
        const QColor c = grabScreen().pixelColor(960, 300);
        return c.red() == 0x12 && c.green() == 0x2c && c.blue() == 0x2a;
    };
    using testsupport::runTool;
    const std::vector<std::pair<std::string, std::function<int()>>> closes = {
        {"its minimise button", [] { return runTool("xdotool", {"mousemove", "40", "1040", "click", "1"}); }},
        {"Alt+F4", [] { return runTool("xdotool", {"key", "alt+F4"}); }},
    };
    for (const auto& [how, close] : closes) {
        ASSERT_TRUE(waitUntil([&] { return shownBoard() && desktop->activeWindow() == shownBoard(); })) << how;
        ASSERT_TRUE(waitUntil(boardShows)) << how;
        const size_t before = rig.watcher->lines().size();
        ASSERT_EQ(close(), 0);
        EXPECT_TRUE(waitUntil([&] { return notices(before) == 1; })) << how << ": no whiteboardState";
        EXPECT_TRUE(waitUntil([&] { return shownBoard() == 0; })) << how << ": the window is still shown";
        EXPECT_TRUE(waitUntil([&] { return !boardShows(); })) << how << ": the board still shows";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(notices(before), 1) << how;
        ASSERT_TRUE(alive(pid)) << how << " ended the board";

        const pid_t second = board->start({"QT_QPA_PLATFORM=xcb"}, {"--from", "home"});
        EXPECT_EQ(board->waitExit(second, 5000), 0);
        ASSERT_TRUE(waitUntil([&] { return shownBoard() != 0; })) << how << ": the board did not come back";
    }
    ::kill(pid, SIGTERM);
    EXPECT_EQ(board->waitExit(pid), 0);
}

TEST_F(BoardOnDesktop, APressOnThePageCounterSlidesThePageListIn) {
    const pid_t pid = startBoard();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The list's background where it stands once in: above the page bar, 107 px
    // above the bottom edge, 240 px wide at the right edge.
    const auto listShown = [](const QImage& screen) {
        const QColor c = screen.pixelColor(1920 - 20, 1080 - 107 - 4);
        return c.red() > 240 && c.green() > 240 && c.blue() > 245;
    };
    ASSERT_FALSE(listShown(grabScreen())) << "the list waits outside the screen";

    using testsupport::runTool;
    ASSERT_EQ(runTool("xdotool", {"mousemove", "1800", "1041", "click", "1"}), 0);  // the counter
    QImage screen;
    EXPECT_TRUE(waitUntil([&] {
        screen = grabScreen();
        return listShown(screen);
    })) << "the page list did not slide in (screenshot kept)";
    screen.save(QString::fromStdString(testsupport::outputDir() + "/page_list_open.png"));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(board->waitExit(pid), 0);
}

}  // namespace
