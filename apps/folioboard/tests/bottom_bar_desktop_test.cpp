// The stand-alone board's bottom bar on a private X desktop (Xvfb, openbox),
// played with real pointer input: the gallery shows the board with its bar and
// prints where each control is; the test clicks and drags through XTEST and
// reads the screen. Screenshots of the pop-ups and the cleared page are kept in
// the build's apps/folioboard/tests/screenshots/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <csignal>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <QImage>

#include "testsupport/child_process.h"
#include "testsupport/screen_probe.h"
#include "testsupport/temp_home.h"
#include "testsupport/x_session.h"
#include "testsupport/xtest_input.h"

namespace {

using testsupport::ScreenImage;
using testsupport::ScreenRect;
using testsupport::waitUntil;

constexpr std::uint32_t kGreenBoard = 0x122C2A;
constexpr std::uint32_t kWhite = 0xFFFFFF;

using QPointPair = std::pair<int, int>;  // x, y on the screen

class BottomBarOnDesktop : public ::testing::Test {
 protected:
    static void SetUpTestSuite() {
        x = new testsupport::XSession;
        ASSERT_TRUE(x->start()) << x->error();
    }
    static void TearDownTestSuite() {
        delete x;
        x = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(x) << "no X desktop";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);  // the gallery runs on the desktop
        input = std::make_unique<testsupport::XTestInput>();
        ASSERT_TRUE(input->ok());
        ASSERT_TRUE(gallery.start(FOLIOBOARD_GALLERY_PATH, {"standalone"}, home.path() + "/gallery.txt", home.path()));
        ASSERT_TRUE(waitUntil([&] { return gallery.output().find("swatch-11 ") != std::string::npos; }))
            << gallery.output();
        std::istringstream lines(gallery.output());
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string name;
            ScreenRect r;
            if (fields >> name >> r.x >> r.y >> r.width >> r.height)
                controls[name] = r;
        }
        // Shown once the bar stands over the board.
        const ScreenRect select = at("select");
        const bool up = waitUntil([&] {
            const ScreenImage& s = grab();
            return s.near(100, 100, kGreenBoard, 4) && !s.near(select.centreX(), select.centreY(), kGreenBoard, 20);
        });
        if (!up)
            keep("bottom_bar_not_shown");
        ASSERT_TRUE(up) << "the board with its bar did not show (screenshot kept)";
    }
    void TearDown() override {
        gallery.signal(SIGTERM);
        if (gallery.waitExit(5000) < 0)
            gallery.kill();
    }

    ScreenRect at(const std::string& name) {
        EXPECT_TRUE(controls.count(name)) << name;
        return controls[name];
    }
    const ScreenImage& grab() {
        screen = testsupport::grabScreen();
        return screen;
    }
    void click(const std::string& name) {
        const ScreenRect r = at(name);
        input->click(r.centreX(), r.centreY());
        input->sync();
    }
    // A stroke from x 100 to 700 along `y`; true once its middle shows `rgb`
    // (`tolerance` per channel), or any ink when `rgb` is negative.
    bool stroke(int y, long rgb, int tolerance = 10) {
        input->drag(100, y, 700, y, 12, 4);
        input->sync();
        const bool drawn = waitUntil(
            [&] {
                grab();
                int n = 0;
                for (int x = 200; x <= 600; x += 100)
                    n += rgb < 0 ? thickness(x, y) > 0 : screen.near(x, strongest(x, y), rgb, tolerance);
                return n == 5;
            },
            3000);
        if (!drawn)
            keep("bottom_bar_stroke_" + std::to_string(y));
        return drawn;
    }
    // The row within 3 of `y` at column `x` that differs most from the board: the
    // middle of a thin stroke.
    int strongest(int x, int y, std::uint32_t ground = kGreenBoard) const {
        int best = y, most = -1;
        for (int dy = -3; dy <= 3; ++dy) {
            const std::uint32_t p = screen.at(x, y + dy);
            int d = 0;
            for (int shift : {16, 8, 0})
                d += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((ground >> shift) & 0xFF));
            if (d > most)
                most = d, best = y + dy;
        }
        return best;
    }
    // How many rows around `y` at column `x` are not the board.
    int thickness(int x, int y) {
        int rows = 0;
        for (int dy = -30; dy <= 30; ++dy)
            rows += !screen.near(x, y + dy, kGreenBoard, 10);
        return rows;
    }
    // Drags the width slider's handle from where it was left to `y` (the top is 30,
    // the bottom 2) and returns where it is left now.
    QPointPair slideWidth(QPointPair from, int y) {
        input->drag(from.first, from.second, from.first, y, 10, 4);
        input->sync();
        return {from.first, y};
    }
    void keep(const std::string& name) {
        QImage image(screen.width, screen.height, QImage::Format_RGB32);
        for (int y = 0; y < screen.height; ++y)
            for (int xx = 0; xx < screen.width; ++xx)
                image.setPixel(xx, y, 0xFF000000u | screen.at(xx, y));
        image.save(QString::fromStdString(testsupport::outputDir() + "/" + name + ".png"));
    }
    // The pinned palette: the pin button shows the close icon (a cross: its light
    // pixels span a square with all four corners lit; the nail is a tall shape), and
    // the frame casts its shadow to the right and below (darker than the board).
    bool pinnedLook(const ScreenImage& s) {
        const ScreenRect pin = at("pin"), frame = at("colour-frame");
        const ScreenRect icon = s.bounds(0xB6B6B6, pin, 48);
        if (icon.width < 8 || std::abs(icon.width - icon.height) > 3)
            return false;
        const int c = std::max(2, icon.width / 6);
        for (const auto& [x, y] : {QPointPair{icon.x, icon.y}, QPointPair{icon.x + icon.width - c, icon.y},
                                   QPointPair{icon.x, icon.y + icon.height - c},
                                   QPointPair{icon.x + icon.width - c, icon.y + icon.height - c}})
            if (s.count(0xB6B6B6, ScreenRect{x, y, c, c}, 48) == 0)
                return false;
        const int right = frame.x + frame.width, bottom = frame.y + frame.height;
        return !s.near(right + 2, frame.centreY(), kGreenBoard, 6) && !s.near(frame.centreX(), bottom + 2, kGreenBoard, 6);
    }
    // Waits until the centre of the control shows (or no longer shows) the board.
    bool shown(const std::string& name, bool visible = true) {
        const ScreenRect r = at(name);
        return waitUntil(
            [&] { return grab().near(r.centreX(), r.y + 4, kGreenBoard, 6) != visible; }, 3000);
    }

    static testsupport::XSession* x;
    kbusd_test::TempHome home;
    testsupport::ChildProcess gallery;
    std::unique_ptr<testsupport::XTestInput> input;
    std::map<std::string, ScreenRect> controls;
    ScreenImage screen;
};

testsupport::XSession* BottomBarOnDesktop::x = nullptr;

TEST_F(BottomBarOnDesktop, EveryInkColourAndTheBrushDrawWhatTheBarShows) {
    int y = 60;
    ASSERT_TRUE(stroke(y, kWhite)) << "white, the first ink";
    click("red");
    ASSERT_TRUE(stroke(y += 34, 0xFF2121)) << "the red switch";

    const std::uint32_t palette[] = {0xFF2121, 0xF63D87, 0xFF8B00, 0xFFC510, 0x6417BB, 0x3B8AFF,
                                     0x4F9A33, 0x00C69B, 0x2C2C2C, 0x808080, 0xC0C0C0, 0xFFFFFF};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const std::string swatch = "swatch-" + std::to_string(i);
        click("palette");
        const ScreenRect r = at(swatch);
        ASSERT_TRUE(waitUntil([&] { return grab().near(r.x + 3, r.centreY(), palette[i], 10); }, 3000))
            << "the palette did not open";
        if (i == 0) {
            click("pin");
            const bool pinned = waitUntil([&] { return pinnedLook(grab()); }, 3000);
            keep("bottom_bar_pinned_palette");
            ASSERT_TRUE(pinned) << "no close icon in place of the nail, or no shadow (screenshot kept)";
            click("pin");  // unpins and closes
            ASSERT_TRUE(shown("colour-frame", false));
            click("palette");
            ASSERT_TRUE(waitUntil([&] { return grab().near(r.x + 3, r.centreY(), palette[i], 10); }, 3000));
        }
        click(swatch);
        if (i == 0) {
            ASSERT_TRUE(shown("colour-frame", false)) << "a choice closes the palette";
        }
        ASSERT_TRUE(stroke(y += 34, palette[i]));
    }
    // The brush draws thin at the first width: widen the pen first (the width is
    // the brush's too).
    click("pen");
    ASSERT_TRUE(shown("width-panel"));
    const ScreenRect handle = at("width-handle");
    slideWidth({handle.centreX(), handle.centreY()}, at("width-slider").y);
    click("brush");
    ASSERT_TRUE(stroke(y += 40, 0xFFFFFF)) << "the brush in the last ink";
}

TEST_F(BottomBarOnDesktop, WidthsEraserAndSlideToClear) {
    // The width panel's slider dragged to the top (30), the middle (about 16) and
    // the bottom (2): each stroke is narrower than the one before.
    click("pen");
    ASSERT_TRUE(shown("width-panel")) << "a press on the chosen pen opens the width panel";
    grab();
    keep("bottom_bar_width_panel");
    const ScreenRect slider = at("width-slider"), handle = at("width-handle");
    const int ys[] = {120, 220, 320};
    // Held at its centre, the handle follows the pointer: the targets keep it
    // within the slider, so the pointer stays on it from one drag to the next.
    const int to[] = {slider.y + handle.height / 2 + 1, slider.centreY(),
                      slider.y + slider.height - handle.height / 2 - 1};
    QPointPair grip{handle.centreX(), handle.centreY()};
    int rows[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {  // a stroke on the board closes the panel
            click("pen");
            ASSERT_TRUE(shown("width-panel"));
        }
        grip = slideWidth(grip, to[i]);
        ASSERT_TRUE(stroke(ys[i], -1)) << i;
        rows[i] = thickness(400, ys[i]);
    }
    EXPECT_GE(rows[0], 20) << "width 30";
    EXPECT_GT(rows[0], rows[1]);
    EXPECT_GT(rows[1], rows[2]);

    // An eraser sweep down across the three strokes cuts them where it passes.
    click("eraser");
    input->drag(400, 60, 400, 380, 30, 4);
    input->sync();
    EXPECT_TRUE(waitUntil(
        [&] {
            const ScreenImage& s = grab();
            for (int y : ys)
                if (!s.near(400, y, kGreenBoard, 10))
                    return false;
            return true;
        },
        3000))
        << "erased where the eraser passed";

    // A second press on the eraser offers slide-to-clear; dragging its handle to
    // the end clears the page.
    click("eraser");
    ASSERT_TRUE(shown("slide"));
    grab();
    keep("bottom_bar_slide_control");
    const ScreenRect slide = at("slide");
    const int handleX = slide.x + (slide.width - 180) / 2 + 26;
    input->drag(handleX, slide.centreY(), handleX + 160, slide.centreY(), 30, 4);
    input->sync();
    EXPECT_TRUE(waitUntil(
        [&] {
            const ScreenImage& s = grab();
            return s.count(kGreenBoard, ScreenRect{80, 40, 700, 360}, 6) == 700 * 360;
        },
        3000))
        << "the page is empty";
    keep("bottom_bar_cleared_page");
    EXPECT_TRUE(shown("slide", false));
    ASSERT_TRUE(stroke(440, kWhite)) << "the pen is back after the clear";
}

TEST_F(BottomBarOnDesktop, TheBackgroundSwitchGivesAWhiteBoardAndDarkInk) {
    click("background");
    ASSERT_TRUE(waitUntil([&] { return grab().near(100, 100, kWhite, 4); }, 3000)) << "a white board";
    input->drag(100, 200, 700, 200, 30, 4);
    input->sync();
    EXPECT_TRUE(waitUntil(
        [&] {
            grab();
            return screen.near(300, strongest(300, 200, kWhite), 0x2C2C2C, 10) &&
                   screen.near(500, strongest(500, 200, kWhite), 0x2C2C2C, 10);
        },
        3000))
        << "dark ink";
}

}  // namespace
