#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "apps/boardshell/mq_manager.h"
#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/single_application.h"
#include "board/scene/tool_state.h"
#include "common/json/cm_json.h"
#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"

namespace {

int g_argc = 1;
char g_name[] = "folioboard";
char* g_argv[] = {g_name, nullptr};

// The one-instance guard's socket lives in the runtime folder, and ctest runs this
// program's tests side by side: each process has a runtime folder of its own.
struct OwnRuntimeFolder {
    OwnRuntimeFolder() {
        const char* base = std::getenv("XDG_RUNTIME_DIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/app-test.XXXXXX";
        if (::mkdtemp(pattern.data()))
            path = pattern, ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~OwnRuntimeFolder() {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    std::string path;
} g_runtime;

TEST(SingleApplication, EndsWhenTheScreenSizeChangesAndOnlyThen) {
    platform::make_dpi_aware();
    SingleApplication app(g_argc, g_argv);
    ASSERT_FALSE(app.isRunning());
    platform::FakeDisplayInfo display(QRect(0, 0, 1920, 1080), 96);
    app.quitOnScreenResize(&display, display.geometry());
    QTimer::singleShot(0, [&] { display.setDpi(144); });  // no size change: keeps running
    QTimer::singleShot(50, [&] { display.setGeometry(QRect(0, 0, 1280, 720)); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(app.exec(), 0);
}

TEST(SingleApplication, TheLoginEndsWithTheApplication) {
    Json::Value login;
    login["directives"] = "homeUserLoginSuccess";
    login["arg"]["userInfo"]["sso_tgt"] = "t1";
    login["arg"]["userInfo"]["uid"] = "u7";
    {
        platform::make_dpi_aware();
        SingleApplication app(g_argc, g_argv);
        app.onMessage("home", login);
        EXPECT_TRUE(SingleApplication::isLoggedIn());
        EXPECT_EQ(SingleApplication::currentUserId(), "u7");
    }
    platform::make_dpi_aware();
    SingleApplication later(g_argc, g_argv);
    EXPECT_FALSE(SingleApplication::isLoggedIn());
    EXPECT_EQ(SingleApplication::currentUserId(), "");
}

// "GotoDesktop" can come over the bus while the board is still being set up.
TEST(SingleApplication, AGotoDesktopBeforeTheWindowIsSetUpHidesItThen) {
    platform::make_dpi_aware();
    SingleApplication app(g_argc, g_argv);
    FolioBoard window(QRect(0, 0, 1920, 1080), nullptr);
    window.show();
    Json::Value none;
    app.onMessage("gotodesktop", none);
    EXPECT_TRUE(window.isVisible());
    app.setMainWindow(&window);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}

// The toolbar's retained pen state (red, width 3) against the board's own defaults (a
// white pen), in each order a start-up on a busy machine can give them: the state read
// on the bus thread before the window is handed over (it waits for the window), while
// the GUI thread is between the hand-over and the defaults, or after the defaults but
// before the GUI thread turns its event loop. The toolbar's pen wins in each: the state
// goes into the window's own settings, which are what the defaults apply.
TEST(SingleApplication, TheToolbarsRetainedPenWinsOverTheBoardsDefaultsInEveryStartUpOrder) {
    enum When { BeforeTheWindow, BeforeTheDefaults, AfterTheDefaults };
    const char* const names[] = {"before the window", "before the defaults", "after the defaults"};
    const QColor red(255, 0, 0);
    for (When when : {BeforeTheWindow, BeforeTheDefaults, AfterTheDefaults}) {
        SCOPED_TRACE(names[when]);
        ToolState* ts = ToolState::instance();
        ts->setPenColour(Qt::blue);  // neither the defaults nor the toolbar's
        ts->setPenWidth(1);
        platform::make_dpi_aware();
        SingleApplication app(g_argc, g_argv);
        FolioBoard window(QRect(0, 0, 1920, 1080), nullptr);
        auto arrive = [&app] {
            std::thread bus([&app] {
                Json::Value word;
                std::string fault;
                ASSERT_TRUE(cmjson::parse(
                    R"({"directives":"pen","arg":{"pen":{"type":0,"thicknessIndex":3,"thickness":3.0,"color":16711680},)"
                    R"("eraser":{"width":80,"height":105,"index":0}}})",
                    &word, &fault))
                    << fault;
                app.onMessage("toolbar", word);
            });
            bus.join();
        };
        if (when == BeforeTheWindow)
            arrive();
        app.setMainWindow(&window);
        if (when == BeforeTheDefaults)
            arrive();
        app.subscribeToolbarState();
        if (when == AfterTheDefaults)
            arrive();
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(ts->penColour(), red) << ts->penColour().name().toStdString();
        EXPECT_EQ(window.penColour(), red);
        EXPECT_FLOAT_EQ(ts->penWidth(), 3.0f);
        EXPECT_TRUE(app.toolStateApplied());
        MQManager::instance()->setConnectHook({});
    }
}

TEST(SingleApplication, ToolbarPenBecomesBoardPenArguments) {
    Json::Value pen;
    pen["type"] = 3;
    pen["thickness"] = 6.5;
    pen["thicknessIndex"] = 2;
    pen["color"] = 16711680;
    const Json::Value args = SingleApplication::toolbarPenToArgs(pen);
    EXPECT_EQ(args["type"].asInt(), 2);
    EXPECT_DOUBLE_EQ(args["width"].asDouble(), 6.5);
    EXPECT_EQ(args["widthIndex"].asInt(), 2);
    EXPECT_EQ(args["color"].asString(), "#ff0000");
    EXPECT_EQ(colorToHex(255), "#0000ff");
    // A member not sent, or outside the toolbar's ranges, is no argument.
    EXPECT_TRUE(SingleApplication::toolbarPenToArgs(Json::Value()).getMemberNames().empty());
}

TEST(FolioBoard, DropInSlidesDownAndLandsOnTheTopEdge) {
    platform::make_dpi_aware();
    SingleApplication app(g_argc, g_argv);
    FolioBoard window(QRect(0, 0, 1920, 1080), nullptr);
    window.setAnimated(true);
    for (int tick = 1; tick <= 60; ++tick)
        ASSERT_TRUE(window.dropTick()) << tick;
    EXPECT_EQ(window.pos(), QPoint(0, -6));  // 1074 of 1080 pixels down after 60 ticks
    EXPECT_FALSE(window.dropTick());          // the next one passes the height: landed
    EXPECT_EQ(window.pos(), QPoint(0, 0));
}

}  // namespace
