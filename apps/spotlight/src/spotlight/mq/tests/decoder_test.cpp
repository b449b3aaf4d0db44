// What each incoming message asks of the window, and what is refused.
#include <gtest/gtest.h>

#include "apps/spotlight/src/spotlight/focus_messages.h"
#include "apps/spotlight/src/spotlight/mq/ipc_msg_handler.h"
#include "apps/spotlight/src/spotlight/mq/order_decoder.h"

namespace spotlight {
namespace {

using Orders = std::vector<WindowOrder>;

struct Case {
  const char* type;
  const char* data;
  Orders orders;
  const char* fault;  // part of the fault, "" for none
};

TEST(SpotlightDecoder, EachMessageGivesItsWindowMessagesOrItsFault) {
  const Orders none;
  const Orders noEntrances = {{kMsgDraftEntrance, 0}, {kMsgShareEntrance, 0}, {kMsgDiscussEntrance, 0}};
  const Case cases[] = {
      {"toolbar", R"({"order":"showSpotlightWnd","isEbook":1})", {{kMsgShow, 1}}, ""},
      {"toolbar", R"({"order":"showSpotlightWnd"})", {{kMsgShow, 0}}, ""},
      {"toolbar", R"({"order":"showSpotlightWnd","isEbook":true})", {{kMsgShow, 1}}, ""},
      {"toolbar", R"({"order":"showSpotlightWnd","isEbook":1.0})", {{kMsgShow, 1}}, ""},
      {"toolbar", R"({"order":"showSpotlightWnd","isEbook":"1"})", none, "isEbook: the text \"1\" is not a number"},
      {"toolbar", R"({"order":"showSpotlightWnd","isEbook":1.5})", {{kMsgShow, 1}}, ""},
      {"toolbar", R"({"order":"showSpotlightWnd","isEbook":-1})", none, "isEbook: -1 is outside 0.."},
      {"toolbar", R"({"order":"showSpotlightWnd","isEbook":1e30})", none, "isEbook: 1e+30 is outside 0.."},
      {"toolbar", R"({"order":"setLoginState","isLogin":1})", {{kMsgLoginState, 1}}, ""},
      {"toolbar", R"({"order":"setLoginState","isLogin":2})", {{kMsgLoginState, 0}}, ""},
      {"toolbar", R"({"order":"setLoginState","isLogin":-7})", {{kMsgLoginState, 0}}, ""},
      {"toolbar", R"({"order":"setLoginState","isLogin":[1]})", none, "isLogin: an array is not a number"},
      {"toolbar", R"({"order":"hideSpotlightWnd","isEbook":"x"})", {{kMsgHide, 0}}, ""},
      {"toolbar", R"({"order":"hideInteract"})", {{kMsgInteractEntrance, 0}}, ""},
      {"toolbar", R"({"order":"setInteractBtnEnable","enable":1})", {{kMsgClassState, 1}}, ""},
      {"toolbar", R"({"order":"setInteractBtnEnable","enable":{}})", none, "enable: an object is not a number"},
      {"toolbar", R"({"order":"displayChange"})", none, ""},
      {"toolbar", R"({"order":"checkFirstUsed","validFile":"x"})", none, ""},
      {"toolbar", R"({"order":"noSuchOrder"})", none, ""},
      {"toolbar", R"({"order":["hideSpotlightWnd"]})", none, "order: an array is not a text"},
      // The tool's own directives come back on its topic: no order, nothing to do.
      {"toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":1}})", none, ""},
      {"toolbar", "", none, "not JSON"},
      {"toolbar", "{\"order\":", none, "not JSON"},
      {"toolbar", R"(["showSpotlightWnd"])", none, "not a JSON object"},
      // What RFC 8259 leaves out is not JSON either.
      {"toolbar", "/* a comment */ {\"order\":\"hideSpotlightWnd\"}", none, "not JSON: a comment"},
      {"toolbar", "{\"order\":\"hideSpotlightWnd\"} and more", none, "not JSON: text after the value"},
      {"toolbar", "{\"order\":\"hideSpotlightWnd\",}", none, "not JSON: a trailing comma"},
      {"toolbar", "\xEF\xBB\xBF{\"order\":\"hideSpotlightWnd\"}", none, "not JSON: a byte-order mark"},
      {"toolbar", "{\"order\":\"showSpotlightWnd\",\"isEbook\":NaN}", none, "not JSON: unexpected N"},
      {"toolbar", "{'order':'hideSpotlightWnd'}", none, "not JSON: a single quote"},
      {"ebook", "{\"directives\":\"FocusExit\"} }}garbage", none, "not JSON: text after the value"},
      {"pollbox", R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":["sharePic"]}})",
       {{kMsgDraftEntrance, 0}, {kMsgShareEntrance, 1}, {kMsgDiscussEntrance, 0}}, ""},
      {"pollbox", R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":["discuss","draftBox","x"]}})",
       {{kMsgDraftEntrance, 1}, {kMsgShareEntrance, 0}, {kMsgDiscussEntrance, 1}}, ""},
      {"pollbox", R"({"directives":"moduleEntranceControl","arg":{}})", noEntrances, ""},
      {"pollbox", R"({"directives":"moduleEntranceControl"})", noEntrances, ""},
      {"pollbox", R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":"sharePic"}})", none,
       "arg.toolbarShowModule: the text \"sharePic\" is not an array"},
      {"pollbox", R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":["sharePic",{}]}})", none,
       "arg.toolbarShowModule[1]: an object is not a text"},
      {"pollbox", R"({"directives":"moduleEntranceControl","arg":"all"})", none, "arg: is not an object"},
      {"pollbox", R"({"directives":"somethingElse","arg":5})", none, ""},
      {"ebook", R"({"directives":"FocusExit"})", {{kMsgExit, 0}}, ""},
      {"ebook", R"({"directives":"FocusZoomIn","arg":{"x":1,"y":2,"w":3,"h":4}})", none, ""},
      {"ebook", R"({"directives":null})", none, ""},
      // Dispatch is on the type word: the same order under another type does nothing.
      {"spotlight", R"({"order":"showSpotlightWnd"})", none, ""},
      {"Toolbar", R"({"order":"showSpotlightWnd"})", none, ""},
      {"datacollect", "not json at all", none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.data);
    const DecodedMessage d = decodeBusinessMsg(c.type, c.data);
    EXPECT_EQ(d.orders, c.orders);
    if (*c.fault) {
      EXPECT_NE(d.fault.find(c.fault), std::string::npos) << d.fault;
    } else {
      EXPECT_EQ(d.fault, "");
    }
  }
}

TEST(SpotlightDecoder, FramesOfOtherTypesAndBrokenBodiesAskForNothing) {
  const std::string body = IPCMsgHandler::businessMsg("ebook", R"({"directives":"FocusExit"})");
  EXPECT_EQ(decodeFrame(100, body).orders, (std::vector<WindowOrder>{{kMsgExit, 0}}));
  const DecodedMessage other = decodeFrame(101, body);
  EXPECT_FALSE(other.business);
  EXPECT_TRUE(other.orders.empty());
  EXPECT_EQ(other.fault, "");

  const DecodedMessage broken = decodeFrame(100, "\x0a\xff\xff\xff\x0f");
  EXPECT_TRUE(broken.business);
  EXPECT_TRUE(broken.orders.empty());
  EXPECT_NE(broken.fault, "");

  // Deep nesting is refused, not followed.
  const DecodedMessage deep = decodeBusinessMsg("toolbar", std::string(100000, '['));
  EXPECT_TRUE(deep.orders.empty());
  EXPECT_NE(deep.fault, "");
}

}  // namespace
}  // namespace spotlight
