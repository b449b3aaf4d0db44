// The board in this process on a real broker, driven by the toolbar's words as
// another process publishes them, and watched by a subscriber process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QTest>
#include <QToolBar>

#include <json/reader.h>

#include "apps/boardshell/mq_manager.h"
#include "apps/folioboard/src/board_services.h"
#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/toolbar/left_tool_bar.h"
#include "apps/folioboard/src/toolbar/text_button.h"
#include "apps/folioboard/tests/bus_peer.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/ink_engine.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/tool_state.h"
#include "platform/qt/dpi_awareness.h"
#include "testsupport/broker_process.h"

namespace {

using boardtest::Subscriber;

// The toolbar's own text of its pen and eraser state (tabs included).
std::string toolbarState(const std::string& word, int type, double thickness, int index, long long color, int eraserW,
                         int eraserH, int eraserIndex) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"directives\":\"%s\",\"arg\":{\t\t\"pen\":{\"type\":%d,\"thicknessIndex\":%d,\"thickness\":%lf,"
                  "\"color\":%lld,\"colorWeb\":\"%s\"},\t\t\"eraser\":{\"width\":%d,\"height\":%d,\"index\":%d}}}",
                  word.c_str(), type, index, thickness, color, "#000000", eraserW, eraserH, eraserIndex);
    return text;
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}

// Each board gets its home below the folder the tests started with.
const std::string kStartTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";

struct Board {
    int resetTmp = ::setenv("TMPDIR", kStartTmp.c_str(), 1);
    kbusd_test::TempHome home;
    kbusd_test::BrokerProcess broker{home.path() + "/kbusd"};
    std::string peers = home.path();  // where the peers keep their configurations
    std::unique_ptr<Subscriber> retained, watcher;
    int argc = 1;
    char name[16] = "folioboard";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<SingleApplication> app;
    BoardServices services;
    std::unique_ptr<FolioBoard> window;
    std::vector<std::pair<int, int>> topics;  // actionTopic (topic, action)

    void start() {
        ASSERT_EQ(::chdir(home.path().c_str()), 0);
        ASSERT_TRUE(broker.start()) << broker.logText();
        const std::string boardConfig = home.path() + "/board.xml";
        ASSERT_TRUE(boardtest::writeFile(boardConfig, boardtest::clientConfigXml("folioboard")));
        retained = std::make_unique<Subscriber>(peers, home.path() + "/retained.txt",
                                                std::vector<std::string>{"toolbar-state-persistent"}, true);
        watcher = std::make_unique<Subscriber>(
            peers, home.path() + "/watched.txt",
            std::vector<std::string>{"shared-bussiness-0", "kernelservice-bussiness0"});
        ASSERT_TRUE(retained->ready() && watcher->ready());

        // The toolbar's retained state exists before the board starts.
        const std::string pen = toolbarState("pen", 3, 6.5, 2, 16711680, 60, 90, 1);
        ASSERT_TRUE(boardtest::publish(peers, "toolbar-state-persistent", "toolbar", pen));
        pumpFor(300);  // kept by the broker before the board asks for it

        platform::make_dpi_aware();
        app = std::make_unique<SingleApplication>(argc, argv);
        ASSERT_FALSE(app->isRunning());
        SingleApplication::registerMetaTypes();
        setWhiteboardServices(&services);
        InkEngine::initialize("log_level=0");
        window = std::make_unique<FolioBoard>(QRect(0, 0, 800, 600), nullptr);
        window->setAppName(QStringLiteral("folioboard"));
        window->dropIn();
        window->createFirstScene();
        window->syncFirstPage();
        QObject::connect(window.get(), &FolioBoard::actionTopic,
                         [this](FolioEnum::TopicAction t, FolioEnum::EnumAction a) { topics.emplace_back(t, a); });
        app->setMainWindow(window.get());
        MQManager* mq = MQManager::instance();
        ASSERT_TRUE(mq->init(boardConfig)) << mq->initError();
        SingleApplication* handler = app.get();
        mq->setMessageCallback([handler](const std::string& k, Json::Value& v) { handler->onMessage(k, v); });
        app->subscribeToolbarState();
    }

    void stop() {
        MQManager* mq = MQManager::instance();
        mq->setConnectHook({});
        mq->setMessageCallback({});
        mq->shutdown();
        window.reset();
        app.reset();
        setWhiteboardServices(nullptr);
        watcher.reset();
        retained.reset();
        broker.stop();
    }

    bool toolbar(const std::string& topic, const std::string& json) {
        return boardtest::publish(peers, topic, "toolbar", json);
    }

    std::string watcherLog() const {
        return boardtest::readFile(home.path() + "/watched.txt") + boardtest::readFile(home.path() + "/watched.txt.err");
    }

    int count(const std::string& line) const {
        int n = 0;
        for (const auto& l : watcher->lines())
            n += l == line;
        return n;
    }

    void stroke(int y) {
        GraphicsScene* scene = window->view()->graphicsScene();
        scene->pressAt(QPointF(100, y));
        for (int x = 110; x <= 400; x += 10)
            scene->moveAt(QPointF(x, y + (x % 30)));
        scene->releaseAt(QPointF(410, y));
    }
};

class BoardOnBus : public ::testing::Test {
 protected:
    void SetUp() override {
        board.start();
        ASSERT_FALSE(HasFatalFailure());
    }
    void TearDown() override { board.stop(); }
    Board board;
};

TEST_F(BoardOnBus, FollowsTheToolbarWordsAndReportsWhatItDoes) {
    ToolState* ts = ToolState::instance();
    const std::string shared = "shared-bussiness-0";
    const std::string state = "toolbar-state-persistent";

    // At connect: the user-info request, byte for byte.
    EXPECT_TRUE(board.watcher->waitFor(shared + "\thome\t{\"directives\":\"homeRequestUserInfo\",\"from\":\"folioboard\"}"));

    // The retained "pen": its eraser first, then the brush pen.
    ASSERT_TRUE(pumpUntil([&] { return ts->penColour() == QColor(255, 0, 0); }));
    pumpFor(100);
    EXPECT_EQ(ts->tool(), ToolMode::Pen);
    EXPECT_EQ(ts->brushType(), 3);
    EXPECT_EQ(ts->penKind(), 2);
    EXPECT_FLOAT_EQ(ts->penWidth(), 6.5f);
    EXPECT_EQ(ts->widthIndex(), 2);
    EXPECT_EQ(ts->eraserWidth(), 60);
    EXPECT_EQ(ts->eraserHeight(), 90);
    EXPECT_EQ(ts->eraserIndex(), 1);
    EXPECT_EQ(board.window->toolMode(), 2);

    // A login gives the usage reports their user.
    ASSERT_TRUE(boardtest::publish(board.peers, shared, "home",
                                   R"({"directives":"homeUserLoginSuccess","arg":{"userInfo":{"sso_tgt":"t1","uid":"u42"}}})"));
    ASSERT_TRUE(pumpUntil([] { return SingleApplication::currentUserId() == "u42"; }));
    EXPECT_TRUE(SingleApplication::isLoggedIn());
    EXPECT_EQ(inkDataUserId(), "u42");

    // A second "pen" changes what the pen action touches only: the eraser stays,
    // and a width within 0.01 of the current one is no change.
    ASSERT_TRUE(board.toolbar(state, toolbarState("pen", 0, 6.505, 3, 255, 100, 150, 2)));
    ASSERT_TRUE(pumpUntil([&] { return ts->penColour() == QColor(0, 0, 255); }));
    EXPECT_EQ(ts->brushType(), 4);
    EXPECT_FLOAT_EQ(ts->penWidth(), 6.5f);
    EXPECT_EQ(ts->eraserWidth(), 60);
    EXPECT_EQ(ts->eraserIndex(), 1);

    struct Word {
        std::string directive;
        ToolMode tool;
        int windowMode;
    };
    for (const Word& w : {Word{"eraser", ToolMode::Eraser, 4}, Word{"select", ToolMode::Select, 1},
                          Word{"pen", ToolMode::Pen, 2}}) {
        ASSERT_TRUE(board.toolbar(state, toolbarState(w.directive, 0, 6.5, 2, 0xffffff, 100, 150, 2)));
        EXPECT_TRUE(pumpUntil([&] { return ts->tool() == w.tool; })) << w.directive;
        EXPECT_EQ(board.window->toolMode(), w.windowMode) << w.directive;
    }
    EXPECT_EQ(ts->eraserWidth(), 100);  // the eraser word brought its size
    EXPECT_EQ(ts->eraserIndex(), 2);

    // Words the board does not know arrive as no action.
    board.topics.clear();
    ASSERT_TRUE(board.toolbar(shared, R"({"directives":"onToolbarDisplayChanged","arg":{"height":80}})"));
    ASSERT_TRUE(pumpUntil([&] { return !board.topics.empty(); }));
    EXPECT_EQ(board.topics.front(), std::make_pair(int(FolioEnum::TopicTool), int(FolioEnum::ActionNone)));

    // Strokes drawn with the white pen; clear, undo and redo act on them.
    board.stroke(200);
    board.stroke(300);
    GraphicsScene* scene = board.window->view()->graphicsScene();
    ASSERT_EQ(scene->groups().size(), 2);
    EXPECT_TRUE(board.watcher->waitFor(
        "kernelservice-bussiness0\tdatacollect\t"
        R"({"type":"trigger","eventid":"00000002","moduleid":"0000001C","ext":{"info":{"penid":"1","color":"#ffffff","widthid":"2"}},"oid":"u42"})"))
        << board.watcherLog();
    const struct {
        const char* word;
        int strokes;
    } edits[] = {{"clear", 0}, {"undo", 2}, {"redo", 0}};
    for (const auto& e : edits) {
        ASSERT_TRUE(board.toolbar(shared, std::string(R"({"directives":")") + e.word + R"(","arg":{}})"));
        EXPECT_TRUE(pumpUntil([&] { return scene->groups().size() == e.strokes; })) << e.word;
    }

    // "GotoDesktop" hides the board and tells the toolbar once; showing tells nothing.
    const std::string hidden = shared + "\ttoolbar\t{\"arg\":{\"state\":0},\"directives\":\"whiteboardState\"}";
    ASSERT_TRUE(boardtest::publish(board.peers, shared, "GotoDesktop", "{}"));
    ASSERT_TRUE(pumpUntil([&] { return !board.window->isVisible(); }));
    ASSERT_TRUE(board.watcher->waitFor(hidden)) << board.watcherLog();
    board.window->showWindow();
    pumpFor(300);
    EXPECT_EQ(board.count(hidden), 1);
}

TEST_F(BoardOnBus, KeepsFollowingTheToolbarAfterTheBrokerRestarts) {
    ToolState* ts = ToolState::instance();
    ASSERT_TRUE(pumpUntil([&] { return ts->penColour() == QColor(255, 0, 0); }));
    const int port = board.broker.port();
    ASSERT_EQ(board.broker.stop(), 0);
    kbusd_test::BrokerOptions again;
    again.fixedPort = true;
    again.port = port;
    ASSERT_TRUE(board.broker.start(again)) << board.broker.logText();

    // The board subscribes again when it is back; until then words are lost, so
    // the word is repeated.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ts->tool() != ToolMode::Select && std::chrono::steady_clock::now() < deadline) {
        board.toolbar("toolbar-state-persistent", toolbarState("select", 0, 6.5, 2, 0xffffff, 60, 90, 1));
        pumpUntil([&] { return ts->tool() == ToolMode::Select; }, 1000);
    }
    EXPECT_EQ(ts->tool(), ToolMode::Select);
}

// The bars' requests on the bus: the AI bar after the login opens the AI
// board, minimise hides the board and tells the toolbar once, each with its
// usage report.
TEST_F(BoardOnBus, AiBarAndMinimiseTalkOnTheBus) {
    const std::string shared = "shared-bussiness-0";
    FolioBoard* window = board.window.get();
    window->createLeftToolBar();
    window->createAIToolBar();
    ASSERT_TRUE(board.watcher->waitFor(shared + "\thome\t{\"directives\":\"homeRequestUserInfo\",\"from\":\"folioboard\"}"));
    EXPECT_TRUE(window->aiBar()->isHidden());

    ASSERT_TRUE(boardtest::publish(board.peers, shared, "home",
                                   R"({"directives":"homeUserLoginSuccess","arg":{"userInfo":{"sso_tgt":"t1","uid":"u7"}}})"));
    ASSERT_TRUE(pumpUntil([&] { return !window->aiBar()->isHidden(); }));
    const auto usage = [](const char* eventId) {
        return "kernelservice-bussiness0\tdatacollect\t" + MQManager::usageEventText(eventId, "0000001C", "", "u7");
    };

    auto* ai = window->aiBar()->findChild<TextButton*>();
    ASSERT_TRUE(ai);
    QTest::mouseClick(ai, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return window->aiBoardOpen(); }));  // once the button is back to full size
    EXPECT_TRUE(board.watcher->waitFor(shared + "\tAIboard\t{\"directives\":\"openAIboard\"}")) << board.watcherLog();
    EXPECT_TRUE(board.watcher->waitFor(usage("00000011"))) << board.watcherLog();

    const std::string hidden = shared + "\ttoolbar\t{\"arg\":{\"state\":0},\"directives\":\"whiteboardState\"}";
    QTest::mouseClick(window->leftBar()->minimiseButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !window->isVisible(); }));
    EXPECT_TRUE(board.watcher->waitFor(usage("0000000B"))) << board.watcherLog();
    ASSERT_TRUE(board.watcher->waitFor(hidden)) << board.watcherLog();
    pumpFor(300);
    EXPECT_EQ(board.count(hidden), 1);
}

// Stand-alone, the board has its own bar: hiding the board asks the classroom
// toolbar to show itself, and showing it asks the toolbar to step aside.
TEST_F(BoardOnBus, StandAloneBoardAsksForTheToolbarWhenHidden) {
    const std::string shared = "shared-bussiness-0";
    board.app->setStandalone(true);
    ASSERT_TRUE(board.watcher->waitFor(shared + "\thome\t{\"directives\":\"homeRequestUserInfo\",\"from\":\"folioboard\"}"));
    const auto asked = [&](int visible) {
        const std::string line = shared + "\ttoolbar\t{\"arg\":{\"visible\":" + std::to_string(visible) +
                                 "},\"directives\":\"setToolbarVisible\"}";
        if (!board.watcher->waitFor(line))
            return false;
        const auto lines = board.watcher->lines();
        const auto at = std::find(lines.begin(), lines.end(), line);
        EXPECT_TRUE(at + 1 != lines.end() && at[1].empty()) << "the text ends in a line feed";
        return true;
    };
    board.window->hideWindow();
    EXPECT_TRUE(asked(1)) << board.watcherLog();
    board.window->showWindow();
    EXPECT_TRUE(asked(0)) << board.watcherLog();
}

}  // namespace

// Tool words with a value the toolbar cannot produce, or of the wrong kind, are
// refused whole: the board keeps its tool state and goes on taking good words.
TEST_F(BoardOnBus, RefusesToolWordsOutsideTheToolbarsRangesAndKeepsItsState) {
    ToolState* ts = ToolState::instance();
    ASSERT_TRUE(pumpUntil([&] { return ts->penColour() == QColor(255, 0, 0); }));
    pumpFor(100);
    const std::string pen = R"("pen":{"type":3,"thicknessIndex":2,"thickness":6.5,"color":16711680})";
    const std::string eraser = R"("eraser":{"width":60,"height":90,"index":1})";
    const char* const bad[] = {
        R"({"directives":"eraser","arg":{"eraser":{"width":"wide","height":150}}})",
        R"({"directives":"eraser","arg":{"eraser":{"width":"120","height":150}}})",
        R"({"directives":"eraser","arg":{"eraser":{"width":[120],"height":150}}})",
        R"({"directives":"eraser","arg":{"eraser":{"width":120,"height":2147483648}}})",
        R"({"directives":"eraser","arg":{"eraser":{"width":120,"height":150,"index":1e308}}})",
        R"({"directives":"eraser","arg":{"eraser":{"width":120,"height":150,"index":{"a":1}}}})",
        R"({"directives":"eraser","arg":{"eraser":{"width":120}}})",
        R"({"directives":"eraser","arg":{"eraser":[120,150]}})",
        R"({"directives":"pen","arg":{"pen":{"thickness":500}}})",
        R"({"directives":"pen","arg":{"pen":{"thickness":5000,"color":255}}})",
        R"({"directives":"pen","arg":{"pen":{"thickness":2147483648}}})",
        R"({"directives":"pen","arg":{"pen":{"thickness":-3}}})",
        R"({"directives":"pen","arg":{"pen":{"color":9223372036854775808}}})",
        R"({"directives":"pen","arg":{"pen":{"color":-1}}})",
        R"({"directives":"pen","arg":{"pen":{"type":"3"}}})",
        R"({"directives":"pen","arg":{"pen":{"thicknessIndex":null,"color":"red"}}})",
        R"({"directives":"select","arg":"everything"})",
        R"({"directives":{"pen":1},"arg":{}})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Json::Value msg;
        ASSERT_TRUE(Json::Reader().parse(text, msg));
        board.app->onMessage("toolbar", msg);
        pumpFor(30);
        EXPECT_EQ(ts->tool(), ToolMode::Pen);
        EXPECT_EQ(ts->penColour(), QColor(255, 0, 0));
        EXPECT_FLOAT_EQ(ts->penWidth(), 6.5f);
        EXPECT_EQ(ts->eraserWidth(), 60);
        EXPECT_EQ(ts->eraserHeight(), 90);
        EXPECT_EQ(ts->eraserIndex(), 1);
    }
    // The first word over the bus, live, on the board's other topic.
    ASSERT_TRUE(board.toolbar("shared-bussiness-0", bad[0]));
    ASSERT_TRUE(board.toolbar("shared-bussiness-0", "{\"directives\":\"eraser\",\"arg\":{" + pen + "," +
                                                        R"("eraser":{"width":115,"height":137,"index":2}}})"));
    EXPECT_TRUE(pumpUntil([&] { return ts->tool() == ToolMode::Eraser; }));
    EXPECT_EQ(ts->eraserWidth(), 115);
    EXPECT_EQ(ts->eraserIndex(), 2);
    ASSERT_TRUE(board.toolbar("shared-bussiness-0", "{\"directives\":\"pen\",\"arg\":{" + pen + "," + eraser + "}}"));
    EXPECT_TRUE(pumpUntil([&] { return ts->tool() == ToolMode::Pen; }));
}
