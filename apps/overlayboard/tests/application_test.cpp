// The program's own application object (a program has only one, hence a test
// program of its own).
#include <gtest/gtest.h>

#include <QTimer>

#include "apps/boardshell/app_exit.h"
#include "apps/overlayboard/src/single_application.h"
#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"

namespace {

int g_argc = 1;
char g_name[] = "overlayboard";
char* g_argv[] = {g_name, nullptr};

TEST(SingleApplication, EndsWithZeroWhenTheScreenSizeChangesAndOnlyThen) {
    platform::FakeDisplayInfo display(QRect(0, 0, 1920, 1080), 96);
    platform::DisplayInfo::install(&display);
    {
        platform::make_dpi_aware();
        SingleApplication app(g_argc, g_argv);
        ASSERT_FALSE(app.isRunning());
        app.quitOnScreenResize();
        // A new work area or density at the same size keeps the board.
        QTimer::singleShot(0, [&] {
            display.setAvailableGeometry(QRect(0, 0, 1920, 1040));
            display.setDpi(144);
        });
        bool ranOn = false;
        QTimer::singleShot(50, [&] {
            ranOn = true;
            display.setGeometry(QRect(0, 0, 1280, 720));
        });
        QTimer::singleShot(5000, [] { requestAppExit(7); });
        EXPECT_EQ(runEventLoop(), 0);
        EXPECT_TRUE(ranOn);
    }
    platform::DisplayInfo::install(nullptr);
}

}  // namespace
