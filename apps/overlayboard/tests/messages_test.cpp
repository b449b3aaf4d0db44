#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <json/reader.h>

#include "apps/boardshell/app_exit.h"
#include "apps/overlayboard/src/board_messages.h"
#include "apps/overlayboard/src/buttons.h"
#include "apps/overlayboard/src/simple_board.h"
#include "apps/overlayboard/src/single_application.h"
#include "apps/overlayboard/tests/test_app.h"
#include "platform/qt/display_info.h"

namespace {

Json::Value word(const std::string& directive, const std::string& argJson) {
    Json::Value data;
    data["directives"] = directive;
    Json::Value arg;
    Json::Reader().parse(argJson, arg);
    data["arg"] = arg;
    return data;
}

// As the bus glue calls the handler: an exception drops the message.
void deliver(BoardMessages& messages, const std::string& key, Json::Value data) {
    try {
        messages.onMessage(key, data);
    } catch (...) {
    }
    QCoreApplication::processEvents();
}

struct Board {
    Board() {
        testApp();
        placement.availableRect = QRect(0, 0, 1920, 1040);
        placement.outerRectB = placement.availableRect;
        placement.outerRectC = placement.availableRect;
        board = std::make_unique<simpleBoard>(placement);
        board->setSlideDuration(0);
    }
    BoardPlacement placement;
    std::unique_ptr<simpleBoard> board;
};

TEST(BoardMessages, WordsCollapseAndExpandTheBoard) {
    struct Step {
        const char* key;
        const char* directive;
        const char* arg;
        bool collapsedAfter;
    } steps[] = {
        {"toolbar", "SetBoardVisible", R"({"visible":1})", false},  // already expanded: nothing
        {"gotodesktop", "", "{}", true},
        {"toolbar", "SetBoardVisible", R"({"visible":true})", true},  // not a number: dropped
        {"toolbar", "SetBoardVisible", R"({"visible":"1"})", false},
        {"toolbar", "ctrlWndChanged", R"({"id":5})", false},
        {"toolbar", "ctrlWndChanged", R"({"id":0})", true},
        {"toolbar", "ctrlWndChanged", R"({"id":0})", true},  // stays collapsed
        {"toolbar", "SetBoardVisible", R"({"visible":1})", false},
        {"home", "homeAppNavList", "{}", true},
        {"toolbar", "SetBoardVisible", R"({"visible":"abc"})", true},
        {"toolbar", "pen", "{}", true},
    };
    Board b;
    BoardMessages messages;
    messages.setMainWindow(b.board.get());
    for (const Step& s : steps) {
        deliver(messages, s.key, word(s.directive, s.arg));
        EXPECT_EQ(b.board->isCollapsed(), s.collapsedAfter) << s.key << " " << s.directive << " " << s.arg;
        EXPECT_EQ(b.board->sideTab()->isOn(), !s.collapsedAfter);
    }
}

// "visible" is a number or its digits within the int range (a fraction cut off):
// any non-zero value expands, 0 collapses; anything else is refused.
TEST(BoardMessages, AnyNonZeroVisibilityExpands) {
    const std::pair<const char*, int> values[] = {
        {"2", 1}, {"-1", 1}, {"1.5", 1}, {"\"1\"", 1}, {"\" -3 \"", 1}, {"2147483647", 1},
        {"0.5", 0}, {"\"0\"", 0}, {"-0", 0},
        {"true", -1}, {"\"1.5\"", -1}, {"\"1abc\"", -1}, {"2147483648", -1}, {"1e300", -1}, {"null", -1},
    };  // -1: refused, the board stays as it was
    Board b;
    BoardMessages messages;
    messages.setMainWindow(b.board.get());
    for (bool collapsedBefore : {true, false})
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(v.first) + (collapsedBefore ? " collapsed" : " expanded"));
            if (b.board->isCollapsed() != collapsedBefore)
                b.board->toggleCollapse();
            deliver(messages, "toolbar", word("SetBoardVisible", std::string("{\"visible\":") + v.first + "}"));
            EXPECT_EQ(b.board->isCollapsed(), v.second < 0 ? collapsedBefore : v.second == 0);
        }
}

TEST(BoardMessages, TwoQuickIdenticalRequestsCollapseOnce) {
    Board b;
    BoardMessages messages;
    messages.setMainWindow(b.board.get());
    Json::Value hide = word("SetBoardVisible", R"({"visible":0})");
    messages.onMessage("toolbar", hide);
    messages.onMessage("toolbar", hide);
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.board->isCollapsed());
}

// Words that arrive while the board slides must not make its sliding position
// the place it comes back to.
TEST(BoardMessages, QuickCollapseAndExpandWordsKeepTheHomeRectangle) {
    Board b;
    b.board->setSlideDuration(150);
    BoardMessages messages;
    messages.setMainWindow(b.board.get());
    const QRect home = b.board->frameGeometry();
    auto settle = [] {
        for (int i = 0; i < 40; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
    };
    for (int round = 0; round < 2; ++round) {
        for (int visible : {0, 1, 0, 1}) {
            Json::Value data = word("SetBoardVisible", "{\"visible\":" + std::to_string(visible) + "}");
            messages.onMessage("toolbar", data);
            QCoreApplication::processEvents();
            QThread::msleep(20);
            QCoreApplication::processEvents();
        }
        settle();
        EXPECT_FALSE(b.board->isCollapsed());
        EXPECT_EQ(b.board->frameGeometry(), home) << "round " << round;
    }
    // A collapse at rest and the tab's expand come home as well.
    b.board->toggleCollapse();
    settle();
    EXPECT_NE(b.board->frameGeometry().topLeft(), home.topLeft());
    b.board->toggleCollapse();
    settle();
    EXPECT_EQ(b.board->frameGeometry(), home);
}

TEST(BoardMessages, FullHeightLiftsALowerHalfBoardOnly) {
    Board b;
    BoardMessages messages;
    messages.setMainWindow(b.board.get());
    deliver(messages, "toolbar", word("toolbarStateChanged", R"({"key":"height","fullHeight":300})"));
    EXPECT_EQ(b.board->y(), 519);
    deliver(messages, "toolbar", word("toolbarStateChanged", R"({"key":"fullHeight","fullHeight":120})"));
    EXPECT_EQ(b.board->placement().reservedHeight, 120);
    EXPECT_EQ(b.board->y(), 1039 - 120 - 518);
    // A negative height reserves nothing, one beyond the screen the whole screen (the
    // board goes to its top); a text or a number beyond the int range is refused.
    deliver(messages, "toolbar", word("onToolbarDisplayChanged", R"({"fullHeight":-5})"));
    EXPECT_EQ(b.board->placement().reservedHeight, 0);
    EXPECT_EQ(messages.toolbarFullHeight(), 0);
    deliver(messages, "toolbar", word("onToolbarDisplayChanged", R"({"fullHeight":100000})"));
    EXPECT_EQ(b.board->placement().reservedHeight, 1040);
    EXPECT_EQ(b.board->y(), 0);
    deliver(messages, "toolbar", word("onToolbarDisplayChanged", R"({"fullHeight":2147483647})"));
    EXPECT_EQ(b.board->placement().reservedHeight, 1040);
    deliver(messages, "toolbar", word("onToolbarDisplayChanged", R"({"fullHeight":120})"));
    for (const char* refused : {R"({"fullHeight":2147483648})", R"({"fullHeight":"wide"})", R"({"fullHeight":[1]})"})
        deliver(messages, "toolbar", word("onToolbarDisplayChanged", refused));
    EXPECT_EQ(b.board->placement().reservedHeight, 120);
    deliver(messages, "toolbar", word("onToolbarDisplayChanged", R"({"fullHeight":0})"));
    EXPECT_EQ(b.board->placement().reservedHeight, 0);

    b.board->toggleSide();
    const QRect full = b.board->geometry();
    deliver(messages, "toolbar", word("onToolbarDisplayChanged", R"({"fullHeight":200})"));
    EXPECT_EQ(b.board->placement().reservedHeight, 200);
    EXPECT_EQ(b.board->geometry(), full);  // a full-height board waits for its next docking
}

// Back from full height the board is where it was before, also when the toolbar's
// height had lifted it (flush on the room kept, two pixels lower than a fresh
// docking); moved to the other half meanwhile, it goes down into that half at the
// same height.
TEST(BoardMessages, BackFromFullHeightTheBoardIsWhereItWas) {
    Board b;
    BoardMessages messages;
    messages.setMainWindow(b.board.get());
    deliver(messages, "toolbar", word("toolbarStateChanged", R"({"key":"fullHeight","fullHeight":120})"));
    const QRect docked = b.board->geometry();
    ASSERT_EQ(docked.topLeft(), QPoint(959, 1039 - 120 - 518));
    b.board->toggleSide();
    ASSERT_EQ(b.board->height(), 1039 - 120 - 1);
    b.board->toggleSide();
    EXPECT_EQ(b.board->geometry(), docked) << "back at " << b.board->x() << "," << b.board->y();

    b.board->toggleSide();
    b.board->move(0, 0);
    b.board->toggleSide();
    EXPECT_EQ(b.board->geometry(), QRect(QPoint(0, docked.y()), docked.size()))
        << "back at " << b.board->x() << "," << b.board->y();
}

// Collapsed, the board stays at the screen's edge behind its tab when the toolbar's
// height grows: it is only lifted, and its home with it, so that it expands above the
// room kept for the toolbar.
TEST(BoardMessages, FullHeightLiftsACollapsedBoardAtTheEdgeAndItsHome) {
    Board b;
    BoardMessages messages;
    messages.setMainWindow(b.board.get());
    const QRect home = b.board->geometry();
    deliver(messages, "toolbar", word("SetBoardVisible", R"({"visible":0})"));
    ASSERT_TRUE(b.board->isCollapsed());
    const int edgeX = b.board->x();
    ASSERT_GT(edgeX, home.x());
    deliver(messages, "toolbar", word("toolbarStateChanged", R"({"key":"fullHeight","fullHeight":120})"));
    EXPECT_EQ(b.board->pos(), QPoint(edgeX, 1039 - 120 - 518));
    deliver(messages, "toolbar", word("SetBoardVisible", R"({"visible":1})"));
    EXPECT_EQ(b.board->geometry(), QRect(home.x(), 1039 - 120 - 518, home.width(), home.height()));
}

TEST(BoardMessages, WordsBeforeTheWindowAreHandedOverWithIt) {
    {
        Board b;
        BoardMessages messages;
        deliver(messages, "gotodesktop", Json::Value(Json::objectValue));
        deliver(messages, "toolbar", word("onToolbarDisplayChanged", R"({"fullHeight":120})"));
        deliver(messages, "home", word("homeResponseUserInfo", R"({"userInfo":{"uid":"u7","sso_tgt":"t"}})"));
        messages.setMainWindow(b.board.get());
        QCoreApplication::processEvents();
        EXPECT_FALSE(b.board->isCollapsed());
        EXPECT_EQ(b.board->placement().reservedHeight, 120);
        EXPECT_EQ(b.board->userId(), "u7");
    }
    {
        // Without a height the user id still goes over; the height does not.
        Board b;
        BoardMessages messages;
        deliver(messages, "home", word("homeResponseUserInfo", R"({"userInfo":{"uid":"u8","sso_tgt":"t"}})"));
        messages.setMainWindow(b.board.get());
        QCoreApplication::processEvents();
        EXPECT_EQ(b.board->userId(), "u8");
        EXPECT_EQ(b.board->placement().reservedHeight, 0);
    }
}

TEST(BoardMessages, UserInfoCountsOnlyWithATicket) {
    Board b;
    BoardMessages messages;
    messages.setMainWindow(b.board.get());
    deliver(messages, "home", word("homeResponseUserInfo", R"({"userInfo":{"uid":"u1"}})"));
    deliver(messages, "home", word("homeResponseUserInfo", R"({"userInfo":{"uid":"u2","sso_tgt":""}})"));
    EXPECT_EQ(messages.userId(), "");
    EXPECT_EQ(b.board->userId(), "");
    deliver(messages, "home", word("homeResponseUserInfo", R"({"userInfo":{"uid":"u3","sso_tgt":"tgt"}})"));
    EXPECT_EQ(messages.userId(), "u3");
    EXPECT_EQ(b.board->userId(), "u3");
}

TEST(BoardMessages, ExitWordEndsTheLoopEvenWhenCollapsed) {
    Board b;
    BoardMessages messages;
    messages.setMainWindow(b.board.get());
    b.board->toggleCollapse();
    deliver(messages, "home", word("homeUserExitSuccess", "{}"));
    EXPECT_EQ(runEventLoop(), 0);
}

TEST(CommandLine, OwnerFollowsTheAtolRules) {
    struct Case {
        std::vector<std::string> args;
        unsigned long owner;
    } cases[] = {
        {{}, 0},
        {{"0"}, 0},
        {{"abc"}, 0},
        {{"1234xyz"}, 1234},
        {{"  77", "--processname=overlayboard"}, 77},
        {{"-5"}, 0},
    };
    for (Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("overlayboard")};
        for (std::string& a : c.args)
            argv.push_back(&a[0]);
        EXPECT_EQ(ownerFromArguments(static_cast<int>(argv.size()), argv.data()), c.owner);
    }
}

}  // namespace
