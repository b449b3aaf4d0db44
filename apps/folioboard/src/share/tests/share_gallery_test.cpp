// The share dialog's pop-ups as a teacher sees them: the gallery on a private X
// desktop with a window manager and a compositor, the screen grabbed from the root
// window (screenshots kept in the test's output folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <QByteArray>
#include <QImage>

#include "apps/folioboard/src/share/tests/share_test_support.h"
#include "testsupport/xtest_input.h"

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

    // Starts the gallery in `state` and, once it says it is ready, grabs the screen
    // until it `looksRight` (the compositor draws new windows on its next frames, later
    // on a busy machine; at most 5 s). The last grab is kept among the screenshots.
    testsupport::ScreenImage show(const std::string& state,
                                  const std::function<bool(const testsupport::ScreenImage&)>& looksRight) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        const std::string out = home.path() + "/gallery-" + state + ".txt";
        EXPECT_TRUE(gallery.start(GALLERY_PATH, {state}, out));
        const bool ready = testsupport::waitUntil(
            [&] { return testsupport::readFile(out).find("ready") != std::string::npos; }, 10000);
        EXPECT_TRUE(ready) << testsupport::readFile(out);
        testsupport::ScreenImage screen;
        testsupport::waitUntil([&] {
            screen = testsupport::grabScreen();
            return !screen.empty() && looksRight(screen);
        }, 5000);
        EXPECT_FALSE(screen.empty());
        if (!screen.empty())
            screen.savePpm(testsupport::outputDir() + "/share-" + state + ".ppm");
        return screen;
    }

    static testsupport::XSession* x;
    static std::string startError;
    kbusd_test::TempHome home;
    testsupport::ChildProcess gallery;
};

// The code within `code` of the screen, with a margin of its quiet zone, read back;
// the cut is kept under `name` among the screenshots. "" when it does not read.
std::string decodeCut(const testsupport::ScreenImage& screen, const testsupport::ScreenRect& code,
                      const std::string& name) {
    const int margin = 24;
    testsupport::ScreenImage cut;
    cut.width = code.width + 2 * margin;
    cut.height = code.height + 2 * margin;
    for (int y = code.y - margin; y < code.y + code.height + margin; ++y)
        for (int x = code.x - margin; x < code.x + code.width + margin; ++x)
            cut.pixels.push_back(x >= 0 && y >= 0 && x < screen.width && y < screen.height ? screen.at(x, y) : 0xffffff);
    const std::string path = testsupport::outputDir() + "/" + name;
    std::string text, error;
    if (!cut.savePpm(path) || !testsupport::decodeQr(path, text, &error))
        ADD_FAILURE() << "no code read from " << path << ": " << error;
    return text;
}

testsupport::XSession* SharePopupsOnScreen::x = nullptr;
std::string SharePopupsOnScreen::startError;

TEST_F(SharePopupsOnScreen, TheQrCodeOnScreenReadsAsTheLink) {
    const testsupport::ScreenImage screen = show("qr-code", [](const testsupport::ScreenImage& s) {
        return s.bounds(0x000000, kWindow, 2).width > 150 && (s.at(200, 100) >> 8 & 0xff) < 0x2c;
    });
    ASSERT_FALSE(screen.empty());
    // The code is the only pure black on the screen; its white quiet zone is part
    // of the picture.
    const testsupport::ScreenRect code = screen.bounds(0x000000, kWindow, 2);
    ASSERT_FALSE(code.empty());
    EXPECT_GT(code.width, 150);
    EXPECT_EQ(decodeCut(screen, code, "share-qr-code-cut.ppm"), kGalleryLink);
    // The veil darkens the board around the pop-up, translucent under the compositor.
    const std::uint32_t veiled = screen.at(200, 100);
    EXPECT_NE(veiled, 0x000000u);
    EXPECT_LT((veiled >> 8 & 0xff), 0x2c) << "darker than the board's green";
}

TEST_F(SharePopupsOnScreen, TheToastShowsOverTheBoard) {
    // White text and icon on the toast's dark panel, in the middle of the screen.
    const testsupport::ScreenRect middle{1920 / 2 - 300, 1080 / 2 - 60, 600, 120};
    const testsupport::ScreenRect middleInWindow{middle.x, middle.y, 1280 - middle.x, middle.height};
    const testsupport::ScreenImage screen = show("toast", [&](const testsupport::ScreenImage& s) {
        return s.count(0xffffff, middleInWindow, 60) > 50;
    });
    ASSERT_FALSE(screen.empty());
    EXPECT_GT(screen.count(0xffffff, middleInWindow, 60), 50);
    EXPECT_EQ(screen.count(0xffffff, testsupport::ScreenRect{0, 0, 1280, 200}, 60), 0);
}

TEST_F(SharePopupsOnScreen, TheLoadingFrameTurnsOverADarkVeil) {
    const testsupport::ScreenRect spinner{640 - 60, 360 - 60, 120, 120};
    const testsupport::ScreenImage first = show("loading", [&](const testsupport::ScreenImage& s) {
        return s.count(0xffffff, spinner, 40) > 20;
    });
    ASSERT_FALSE(first.empty());
    EXPECT_GT(first.count(0xffffff, spinner, 40), 20) << "the frames' white dots";
    // The next frame shows within a moment (later on a slow build or a busy machine).
    const bool changed = testsupport::waitUntil([&] {
        const testsupport::ScreenImage second = testsupport::grabScreen();
        for (int y = spinner.y; y < spinner.y + spinner.height; ++y)
            for (int x = spinner.x; x < spinner.x + spinner.width; ++x)
                if (first.at(x, y) != second.at(x, y)) return true;
        return false;
    }, 3000);
    EXPECT_TRUE(changed) << "the animation runs";
}

// The rows of an uploaded page picture that hold ink (the pen is white).
int inkHeight(const std::string& png) {
    const QImage image = QImage::fromData(QByteArray::fromStdString(png), "PNG");
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 150) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

TEST_F(SharePopupsOnScreen, TheTeacherTicksPagesOneAndThreeAndScansTheCode) {
    const std::string link = "https://share.example.org/s/gallery-13";
    int port = 0;
    testhttp::Server standIn([&](const testhttp::Request& r) { return sharetest::goodAnswer(r, port, link); });
    port = standIn.port();

    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const std::string out = home.path() + "/gallery-share.txt";
    ASSERT_TRUE(gallery.start(GALLERY_PATH, {"share", "--api-port", std::to_string(port)}, out, home.path()));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return testsupport::readFile(out).find("ready") != std::string::npos; }, 10000))
        << testsupport::readFile(out);
    std::map<std::string, testsupport::ScreenRect> rects;
    std::istringstream lines(testsupport::readFile(out));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, number;
        words >> name;
        if (name == "thumbnail")
            words >> number, name += " " + number;
        testsupport::ScreenRect r;
        if (words >> r.x >> r.y >> r.width >> r.height)
            rects[name] = r;
    }
    ASSERT_TRUE(rects.count("thumbnail 1") && rects.count("thumbnail 3") && rects.count("shareBnt"))
        << testsupport::readFile(out);

    testsupport::XTestInput input;
    ASSERT_TRUE(input.ok());
    for (const char* page : {"thumbnail 1", "thumbnail 3"}) {
        input.click(rects[page].centreX(), rects[page].centreY());
        input.sync();
    }
    // A ticked page has the blue check mark in its top-right corner.
    testsupport::ScreenImage ticked;
    const auto marked = [&](const char* page) {
        const testsupport::ScreenRect r = rects[page];
        return ticked.count(0x368fff, testsupport::ScreenRect{r.x + r.width - 24, r.y, 24, 24}, 30) > 20;
    };
    testsupport::waitUntil([&] {
        ticked = testsupport::grabScreen();
        return !ticked.empty() && marked("thumbnail 1") && marked("thumbnail 3");
    }, 5000);
    ASSERT_FALSE(ticked.empty());
    ticked.savePpm(testsupport::outputDir() + "/share-dialog-ticked.ppm");
    for (const char* page : {"thumbnail 1", "thumbnail 3", "thumbnail 2"})
        EXPECT_EQ(marked(page), std::string(page) != "thumbnail 2") << page;

    input.click(rects["shareBnt"].centreX(), rects["shareBnt"].centreY());
    input.sync();
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.request_count() >= 5; }, 10000)) << standIn.request_count();
    // The code pop-up: pure black modules on white, nowhere else on the screen.
    testsupport::ScreenImage screen;
    testsupport::ScreenRect code;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            screen = testsupport::grabScreen();
            code = screen.empty() ? testsupport::ScreenRect{} : screen.bounds(0x000000, kWindow, 2);
            return code.width > 150;
        },
        5000));
    screen.savePpm(testsupport::outputDir() + "/share-qr-popup.ppm");
    EXPECT_EQ(decodeCut(screen, code, "share-qr-popup-cut.ppm"), link);

    // The stand-in got pages 1 and 3: their waves are 80 and 200 pixels high on the
    // board, half that in the uploaded pictures.
    std::vector<int> heights;
    for (const testhttp::Request& r : standIn.requests())
        if (r.target == "/upload")
            for (const testhttp::Part& part : testhttp::parse_multipart(r))
                if (part.name == "file")
                    heights.push_back(inkHeight(part.data));
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_GT(heights[0], 35);
    EXPECT_LT(heights[0], 65);
    EXPECT_GT(heights[1], 90);
    EXPECT_LT(heights[1], 125);
}

}  // namespace
