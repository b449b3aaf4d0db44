// The handler without a broker: the command line, incoming frames handed to a
// recording window, and what is logged.
#include <gtest/gtest.h>

#include "apps/spotlight/src/spotlight/focus_messages.h"
#include "apps/spotlight/src/spotlight/mq/ipc_msg_handler.h"
#include "testsupport/log_lines.h"

namespace spotlight {
namespace {

using testsupport::LogLines;
using Sent = std::vector<std::pair<uint32_t, uintptr_t>>;

Sent sentTo(const platform::RecordingMessageTarget& window) {
  Sent out;
  for (const auto& call : window.calls()) {
    EXPECT_TRUE(call.sent);
    EXPECT_EQ(call.lparam, 0);
    out.emplace_back(call.msg, call.wparam);
  }
  return out;
}

TEST(SpotlightStartup, CommandLinesBecomeMessagesInKeyOrder) {
  const struct {
    const char* line;
    Sent sent;
  } cases[] = {
      {"", {}},
      {"--login=1 --eBook=0 --firstUse=1 --interact=1 --inClass=0",
       {{kMsgShow, 0}, {kMsgFirstUse, 1}, {kMsgClassState, 0}, {kMsgInteractEntrance, 1}, {kMsgLoginState, 1}}},
      {"--login", {{kMsgLoginState, 0}}},
      {"--interact=1 --eBook=", {{kMsgShow, 0}, {kMsgInteractEntrance, 1}}},
      {"login=1 -login=1 --other=1", {}},
      {"--login=1 --login=0", {{kMsgLoginState, 0}}},
      {"--login=10", {{kMsgLoginState, 1}}},
      {"  --inClass=x  --firstUse=7 ", {{kMsgFirstUse, 7}, {kMsgClassState, 0}}},
      {"--login=1=0", {{kMsgLoginState, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    IPCMsgHandler handler;
    platform::RecordingMessageTarget window;
    handler.setWindow(&window, c.line);
    EXPECT_EQ(sentTo(window), c.sent);
  }
}

TEST(SpotlightStartup, ParsingKeepsTheOneCharacterAfterTheEqualsSign) {
  StartupArgs args;
  IPCMsgHandler::parseCommandLine("--eBook=12 --x --y= --=5 --login=1", args);
  EXPECT_EQ(args, (StartupArgs{{"eBook", "1"}, {"x", "-"}, {"y", ""}, {"", "5"}, {"login", "1"}}));
}

KBUS::kbus_requestMsg frame(const std::string& type, const std::string& data, int frameType = 100,
                            const std::string& topic = "spotlight-bussiness0") {
  return KBUS::kbus_requestMsg(frameType, topic, IPCMsgHandler::businessMsg(type, data), 0, 0, "0201");
}

TEST(SpotlightRead, OrdersReachTheWindowAndBadOnesWriteOneLine) {
  LogLines::install();
  LogLines::clear();
  IPCMsgHandler handler;
  platform::RecordingMessageTarget window;
  handler.setWindow(&window, "");

  EXPECT_EQ(handler.onRead(frame("pollbox", R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":["sharePic"]}})")), 0);
  EXPECT_EQ(sentTo(window), (Sent{{kMsgDraftEntrance, 0}, {kMsgShareEntrance, 1}, {kMsgDiscussEntrance, 0}}));
  EXPECT_EQ(LogLines::count("Spotlight----MQ_MSG_CALLBACK: Type=pollbox, Data={\"directives\":\"moduleEntranceControl\""), 1);

  const size_t linesBefore = LogLines::all().size();
  handler.onRead(frame("pollbox", R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":"sharePic"}})",
                       100, "persistentInteractiveDeviceType"));
  EXPECT_EQ(window.calls().size(), 3u);
  const auto lines = LogLines::all();
  ASSERT_EQ(lines.size(), linesBefore + 2);  // the message line and one fault line
  const std::string& fault = lines.back();
  EXPECT_EQ(fault, "IPCMsgHandler::onRead()----bus message refused: topic \"persistentInteractiveDeviceType\", "
                   "type \"pollbox\", directive \"moduleEntranceControl\": arg.toolbarShowModule: the text "
                   "\"sharePic\" is not an array\n");

  // Another frame type: ignored, not even logged.
  handler.onRead(frame("ebook", R"({"directives":"FocusExit"})", 101));
  EXPECT_EQ(LogLines::all().size(), linesBefore + 2);
  EXPECT_EQ(window.calls().size(), 3u);

  handler.onRead(frame("ebook", R"({"directives":"FocusExit"})"));
  EXPECT_EQ(sentTo(window).back(), (std::pair<uint32_t, uintptr_t>{kMsgExit, 0}));
}

TEST(SpotlightRead, OrdersBeforeTheWindowAreDroppedWithALine) {
  LogLines::install();
  LogLines::clear();
  IPCMsgHandler handler;
  handler.onRead(frame("toolbar", R"({"order":"showSpotlightWnd","isEbook":1})"));
  EXPECT_EQ(LogLines::count("IPCMsgHandler::deliver()"), 1);

  platform::RecordingMessageTarget window;
  handler.setWindow(&window, "");
  handler.onRead(frame("toolbar", R"({"order":"showSpotlightWnd","isEbook":1})"));
  EXPECT_EQ(sentTo(window), (Sent{{kMsgShow, 1}}));
}

TEST(SpotlightRead, AHandlingOfMoreThanASecondIsLoggedWithItsData) {
  LogLines::install();
  LogLines::clear();
  IPCMsgHandler handler;
  platform::FakeClock clock(5000);
  handler.setClock(&clock);
  platform::RecordingMessageTarget window;
  int64_t spend = 1000;
  window.set_handler([&](const platform::RecordingMessageTarget::Call&) {
    clock.advance(spend);
    return platform::LResult(0);
  });
  handler.setWindow(&window, "");
  handler.onRead(frame("toolbar", R"({"order":"hideSpotlightWnd","n":1})"));
  EXPECT_EQ(LogLines::count("执行超过1秒"), 0);
  spend = 1001;
  handler.onRead(frame("toolbar", R"({"order":"hideSpotlightWnd","n":2})"));
  EXPECT_EQ(LogLines::count("MsgCallback::onRead()----执行超过1秒，msg: {\"order\":\"hideSpotlightWnd\",\"n\":2}"), 1);
  EXPECT_EQ(LogLines::count("执行超过1秒"), 1);
}

TEST(SpotlightRead, AnExceptionInTheWindowStaysInside) {
  LogLines::install();
  LogLines::clear();
  IPCMsgHandler handler;
  platform::RecordingMessageTarget window;
  window.set_handler([](const platform::RecordingMessageTarget::Call&) -> platform::LResult {
    throw std::runtime_error("window gone");
  });
  handler.setWindow(&window, "");
  EXPECT_EQ(handler.onRead(frame("ebook", R"({"directives":"FocusExit"})")), 0);
  EXPECT_EQ(LogLines::count("window gone"), 1);
}

TEST(SpotlightSend, NothingIsPublishedWithoutAConnection) {
  IPCMsgHandler handler;
  EXPECT_FALSE(handler.connected());
  handler.sendToolbarDirective(1324);  // no client: dropped, no crash
  handler.datacollect("00000035", "");
  EXPECT_EQ(busErrorText(21), KBUS::getErrorText(21));
  EXPECT_EQ(busErrorText(25), "错误编码号超出范围");
  EXPECT_EQ(busErrorText(-1), "错误编码号超出范围");
}

}  // namespace
}  // namespace spotlight
