// A share reported on the bus: the board in this process on a real broker, logged
// in by the home application's word, shares a page through a loopback stand-in of
// the web services; a subscriber process sees the usage event once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>

#include "apps/boardshell/mq_manager.h"
#include "apps/folioboard/src/board_services.h"
#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/share/masking_frame.h"
#include "apps/folioboard/src/share/share_frame.h"
#include "apps/folioboard/src/share/tests/share_test_support.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/toolbar/left_tool_bar.h"
#include "apps/folioboard/tests/bus_peer.h"
#include "board/canvas/ink_engine.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "platform/qt/dpi_awareness.h"
#include "services/http_request_tool.h"
#include "testsupport/broker_process.h"

namespace {

using sharetest::pumpUntil;

TEST(ShareOnTheBus, TheUsageEventReachesTheBusOnceWithTheUsersId) {
    kbusd_test::TempHome home;
    ASSERT_EQ(::chdir(home.path().c_str()), 0);  // the dialog's files land here
    kbusd_test::BrokerProcess broker{home.path() + "/kbusd"};
    ASSERT_TRUE(broker.start()) << broker.logText();
    const std::string peers = home.path();
    const std::string boardConfig = home.path() + "/board.xml";
    ASSERT_TRUE(boardtest::writeFile(boardConfig, boardtest::clientConfigXml("folioboard")));
    boardtest::Subscriber watcher(peers, home.path() + "/watched.txt", {"kernelservice-bussiness0"});
    ASSERT_TRUE(watcher.ready());

    int port = 0;
    testhttp::Server server(
        [&port](const testhttp::Request& r) { return sharetest::goodAnswer(r, port, "https://share.example.org/s/bus"); });
    port = server.port();
    ApiConfig config;
    config.appId = "A1";
    config.appSecret = "secret";
    config.host = "127.0.0.1";
    config.stage = "TEST";
    CHttpRequestTool tool(config, ApiTransport{"http", std::to_string(port)});

    int argc = 1;
    char name[] = "folioboard";
    char* argv[] = {name, nullptr};
    platform::make_dpi_aware();
    SingleApplication app(argc, argv);
    SingleApplication::registerMetaTypes();
    BoardServices services;
    setWhiteboardServices(&services);
    InkEngine::initialize("log_level=0");
    {
        FolioBoard window(QRect(0, 0, 800, 600), nullptr);
        window.createLeftToolBar();
        window.createFirstScene();
        window.syncFirstPage();
        window.leftBar()->setRequestTool(&tool);
        app.setMainWindow(&window);
        MQManager* mq = MQManager::instance();
        ASSERT_TRUE(mq->init(boardConfig)) << mq->initError();
        SingleApplication* handler = &app;
        mq->setMessageCallback([handler](const std::string& k, Json::Value& v) { handler->onMessage(k, v); });
        ASSERT_TRUE(pumpUntil([&] { return mq->isConnected(); }));

        ASSERT_TRUE(boardtest::publish(
            peers, "shared-bussiness-0", "home",
            R"({"directives":"homeUserLoginSuccess","arg":{"userInfo":{"sso_tgt":"t1","uid":"a\"b\\c"}}})"));
        ASSERT_TRUE(pumpUntil([] { return SingleApplication::isLoggedIn(); }));
        EXPECT_EQ(SingleApplication::currentUserId(), "a\"b\\c");

        window.leftBar()->emitAction(FolioEnum::ActionShareDialog);
        ShareFrame* frame = window.leftBar()->shareFrame();
        ASSERT_TRUE(frame);
        frame->selectAllBox()->setCheckState(Qt::Checked);
        frame->shareButton()->click();
        ASSERT_TRUE(pumpUntil([&] { return window.leftBar()->qrMask() && window.leftBar()->qrMask()->isVisible(); }));

        const std::string usage = "kernelservice-bussiness0\tdatacollect\t" +
                                  MQManager::usageEventText("0000000C", "0000001C", "", "a\"b\\c");
        EXPECT_TRUE(watcher.waitFor(usage)) << boardtest::readFile(home.path() + "/watched.txt");
        pumpUntil([] { return false; }, 300);
        int seen = 0;
        for (const std::string& line : watcher.lines())
            seen += line.find("0000000C") != std::string::npos;
        EXPECT_EQ(seen, 1);

        mq->setMessageCallback({});
        mq->shutdown();
    }
    setWhiteboardServices(nullptr);
    EXPECT_EQ(broker.stop(), 0);
}

}  // namespace
