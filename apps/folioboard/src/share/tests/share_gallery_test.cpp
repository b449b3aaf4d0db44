// The share dialog's pop-ups as a teacher sees them: the gallery on a private X
// desktop with a window manager and a compositor, the screen grabbed from the root
// window (screenshots kept in SCREENSHOT_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/child_process.h"
#include "testsupport/qr_decode.h"
#include "testsupport/screen_probe.h"
#include "testsupport/temp_home.h"
#include "testsupport/x_session.h"

namespace {

const char* const kGalleryLink = "https://share.example.org/s/folioboard-gallery";
const testsupport::ScreenRect kWindow{0, 0, 1280, 720};

class SharePopupsOnScreen : public ::testing::Test {
 protected:
    static void SetUpTestSuite() {
        x = new testsupport::XSession;
        testsupport::XSessionOptions options;
        options.compositor = true;
        startError = x->start(options) ? "" : x->error();
    }
    static void TearDownTestSuite() {
        delete x;
        x = nullptr;
    }
    void SetUp() override { ASSERT_EQ(startError, "") << "the X desktop did not come up"; }

    // Starts the gallery in `state` and grabs the screen once it says it is ready.
    testsupport::ScreenImage show(const std::string& state) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        const std::string out = home.path() + "/gallery-" + state + ".txt";
        EXPECT_TRUE(gallery.start(GALLERY_PATH, {state}, out));
        const bool ready = testsupport::waitUntil(
            [&] { return testsupport::readFile(out).find("ready") != std::string::npos; }, 10000);
        EXPECT_TRUE(ready) << testsupport::readFile(out);
        // The compositor draws the new windows on its next frames.
        testsupport::waitUntil([] { return false; }, 300);
        testsupport::ScreenImage screen = testsupport::grabScreen();
        EXPECT_FALSE(screen.empty());
        if (!screen.empty())
            screen.savePpm(std::string(SCREENSHOT_DIR) + "/share-" + state + ".ppm");
        return screen;
    }

    static testsupport::XSession* x;
    static std::string startError;
    kbusd_test::TempHome home;
    testsupport::ChildProcess gallery;
};

testsupport::XSession* SharePopupsOnScreen::x = nullptr;
std::string SharePopupsOnScreen::startError;

TEST_F(SharePopupsOnScreen, TheQrCodeOnScreenReadsAsTheLink) {
    const testsupport::ScreenImage screen = show("qr-code");
    ASSERT_FALSE(screen.empty());
    // The code is the only pure black on the screen; its white quiet zone is part
    // of the picture.
    const testsupport::ScreenRect code = screen.bounds(0x000000, kWindow, 2);
    ASSERT_FALSE(code.empty());
    EXPECT_GT(code.width, 150);
    const int margin = 24;
    testsupport::ScreenImage cut;
    cut.width = code.width + 2 * margin;
    cut.height = code.height + 2 * margin;
    for (int y = code.y - margin; y < code.y + code.height + margin; ++y)
        for (int x = code.x - margin; x < code.x + code.width + margin; ++x)
            cut.pixels.push_back(screen.at(x, y));
    const std::string path = std::string(SCREENSHOT_DIR) + "/share-qr-code-cut.ppm";
    ASSERT_TRUE(cut.savePpm(path));
    std::string text, error;
    ASSERT_TRUE(testsupport::decodeQr(path, text, &error)) << error;
    EXPECT_EQ(text, kGalleryLink);
    // The veil darkens the board around the pop-up, translucent under the compositor.
    const std::uint32_t veiled = screen.at(200, 100);
    EXPECT_NE(veiled, 0x000000u);
    EXPECT_LT((veiled >> 8 & 0xff), 0x2c) << "darker than the board's green";
}

TEST_F(SharePopupsOnScreen, TheToastShowsOverTheBoard) {
    const testsupport::ScreenImage screen = show("toast");
    ASSERT_FALSE(screen.empty());
    // White text and icon on the toast's dark panel, in the middle of the screen.
    const testsupport::ScreenRect middle{1920 / 2 - 300, 1080 / 2 - 60, 600, 120};
    const testsupport::ScreenRect middleInWindow{middle.x, middle.y, 1280 - middle.x, middle.height};
    EXPECT_GT(screen.count(0xffffff, middleInWindow, 60), 50);
    EXPECT_EQ(screen.count(0xffffff, testsupport::ScreenRect{0, 0, 1280, 200}, 60), 0);
}

TEST_F(SharePopupsOnScreen, TheLoadingFrameTurnsOverADarkVeil) {
    const testsupport::ScreenImage first = show("loading");
    ASSERT_FALSE(first.empty());
    const testsupport::ScreenRect spinner{640 - 60, 360 - 60, 120, 120};
    EXPECT_GT(first.count(0xffffff, spinner, 40), 20) << "the frames' white dots";
    testsupport::waitUntil([] { return false; }, 150);
    const testsupport::ScreenImage second = testsupport::grabScreen();
    bool changed = false;
    for (int y = spinner.y; y < spinner.y + spinner.height && !changed; ++y)
        for (int x = spinner.x; x < spinner.x + spinner.width && !changed; ++x)
            changed = first.at(x, y) != second.at(x, y);
    EXPECT_TRUE(changed) << "the animation runs";
}

}  // namespace
