// Writes the seed corpora of the harnesses from real frames, as the client library
// and the broker build them:  kbus_fuzz_seeds <corpus folder>
// Each harness gets <corpus folder>/<harness>/seed-<name> files.
#include "kbus/client/command/__kbusMessage__.pb.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/kbus_msg.h"
#include "kbus/client/msg_generator.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

using KBUS::kbus_requestMsg;
using KBUS::msgGenerator;

namespace {

std::string root;

void put(const std::string& harness, const std::string& name, const std::string& bytes) {
  const std::string dir = root + "/" + harness;
  ::mkdir(dir.c_str(), 0755);
  std::ofstream(dir + "/seed-" + name, std::ios::binary | std::ios::trunc) << bytes;
}

std::string keepAlive(const std::string& clientId) {
  KBUS::__KeepAliveMsg__ m;
  m.set_allocated_msghead(msgGenerator::createMsgHead(KBUS::kFrameKeepAlive, clientId, KBUS::kBrokerId));
  m.set_clientid(clientId);
  return kbus_requestMsg(KBUS::kFrameKeepAlive, KBUS::kControlTopic, m.SerializeAsString(), 0, 0,
                         KBUS::kProtocolProtobuf).toString();
}

std::string ackBody(int headType, const std::string& result) {
  KBUS::__CommonMsgAck__ m;
  m.set_allocated_msghead(msgGenerator::createMsgHead(headType, KBUS::kBrokerId, "client-1"));
  m.set_result(result);
  m.set_desc("ok");
  return m.SerializeAsString();
}

// Dispatch input: app-exit mode, type choice, topic choice, body.
std::string dispatchInput(int mode, int typeIndex, int topicIndex, const std::string& body) {
  std::string s;
  s += static_cast<char>(mode);
  s += static_cast<char>(typeIndex);
  s += static_cast<char>(topicIndex);
  return s + body;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  root = argv[1];
  ::mkdir(root.c_str(), 0755);

  const std::string json = R"({"type":"pen","data":{"x":120,"y":340,"pressure":0.5,"color":"#202020"}})";
  const std::string login = msgGenerator::createLoginMsg("client-1", "tester", "secret").toString();
  const std::string subscribe = msgGenerator::createSubscribeMsg("client-1", "news", false).toString();
  const std::string persistent = msgGenerator::createSubscribeMsg("client-1", "board", true).toString();
  const std::string unsubscribe = msgGenerator::createUnsubscribeMsg("client-1", "news").toString();
  const std::string online = msgGenerator::createRequestOnlineUsersMsg("client-1").toString();
  const std::string retained = msgGenerator::createRequestPersistentTopicMsg("client-1", "board").toString();
  const std::string appExit = msgGenerator::createAppExitMsg("client-1", 0).toString();
  const std::string logout = msgGenerator::createLogoutMsg("client-1").toString();
  const std::string publish = kbus_requestMsg(100, "news", json, 0, 0, KBUS::kProtocolJson).toString();
  const std::string publishQos = kbus_requestMsg(120, "board", json, 1, 1, KBUS::kProtocolJson).toString();
  const std::string answer = msgGenerator::createCommonMsgAck("news", kbus_requestMsg::createMsgId(), 3,
                                                              "KBSRV", "client-1", 0, "ok").toString();

  // Single frames for the reader.
  for (const auto& [name, text] : {std::pair<const char*, std::string>{"login", login},
                                   {"subscribe", subscribe}, {"unsubscribe", unsubscribe},
                                   {"online-users", online}, {"retained", retained},
                                   {"app-exit", appExit}, {"logout", logout},
                                   {"publish-json", publish}, {"publish-qos1-reply", publishQos},
                                   {"answer", answer}, {"keep-alive", keepAlive("client-1")}})
    put("frame_reader", name, text);
  put("frame_reader", "upper-case-length", [&] {
    std::string s = publish;
    for (size_t i = 6; i < 14; ++i) s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    return s;
  }());
  put("frame_reader", "trailing-bytes", publish + "tail");

  // Streams for the detector: capacity choice, chunking seed, bytes.
  const std::string stream = login + subscribe + "garbage{kbus" + publish + publishQos + answer + online;
  put("frame_detector", "stream-large-buffer", std::string("\x00\x07", 2) + stream);
  put("frame_detector", "stream-small-buffer", std::string("\x04\x2a", 2) + stream);
  put("frame_detector", "bad-length", std::string("\x00\x01", 2) + "{kbus!ffffffff" + publish);
  put("frame_detector", "split-magic", std::string("\x03\x05", 2) + "{kb" + publish + "{kbus!0000" + answer);

  // Frames for the client's dispatch.
  put("answer_dispatch", "subscribe-ok", dispatchInput(1, 0, 3, ackBody(1003, "0")));
  put("answer_dispatch", "subscribe-fail", dispatchInput(1, 0, 3, ackBody(1003, "20")));
  put("answer_dispatch", "unsubscribe-ok", dispatchInput(1, 0, 3, ackBody(1004, "0")));
  put("answer_dispatch", "logout", dispatchInput(1, 0, 0, ackBody(1002, "0")));
  put("answer_dispatch", "retained", dispatchInput(1, 0, 3, ackBody(1009, "0")));
  put("answer_dispatch", "keep-alive", dispatchInput(1, 0, 0, ackBody(1010, "0")));
  {
    KBUS::__RequestOnlineUsersAckMsg__ list;
    list.set_allocated_msghead(msgGenerator::createMsgHead(1005, KBUS::kBrokerId, "client-1"));
    list.add_clientid("a");
    list.add_clientid("b");
    put("answer_dispatch", "online-users", dispatchInput(1, 1, 0, list.SerializeAsString()));
    KBUS::__HeartbeatMsg__ presence;
    presence.set_allocated_msghead(msgGenerator::createMsgHead(1006, KBUS::kBrokerId, "client-1"));
    presence.set_clientid("peer");
    presence.set_result("1");
    presence.set_desc("gone");
    put("answer_dispatch", "presence", dispatchInput(1, 2, 1, presence.SerializeAsString()));
    kbus_requestMsg exitFrame;
    kbus_requestMsg::toMsg(appExit, exitFrame);
    put("answer_dispatch", "app-exit-mode2", dispatchInput(2, 3, 2, exitFrame.getMsgBody()));
    put("answer_dispatch", "app-exit-mode3", dispatchInput(3, 3, 2, exitFrame.getMsgBody()));
  }
  put("answer_dispatch", "application-reply", dispatchInput(1, 3 | 8, 3, json));

  // Whole sessions for the broker: chunking seed, then the bytes of one connection.
  const std::string chunk("\x05", 1);
  put("broker", "session", chunk + login + subscribe + persistent + publish + publishQos + retained +
                               online + keepAlive("client-1") + unsubscribe + logout);
  put("broker", "bad-login", chunk + msgGenerator::createLoginMsg("client-1", "tester", "wrong").toString());
  put("broker", "no-login", chunk + publish);
  put("broker", "garbage-after-login", chunk + login + "{kbus!zzzzzzzz" + std::string(80, '#') + publish);
  put("broker", "app-exit", chunk + login + appExit);
  put("broker", "reply-request", chunk + login + subscribe +
                                     kbus_requestMsg(100, "news", json, 1, 0, KBUS::kProtocolJson).toString());
  // More than the broker's input holds at once, to its own subscription; a frame
  // that declares more than any input holds; and deeply nested words back to back.
  const std::string wide = kbus_requestMsg(100, "news", "{\"w\":\"" + std::string(60000, 'w') + "\"}", 0, 0,
                                           KBUS::kProtocolJson).toString();
  std::string burst = chunk + login + subscribe;
  for (int i = 0; i < 20; ++i) burst += wide;
  put("broker", "burst-over-input", burst + publish);
  put("broker", "declared-beyond-input", chunk + login + "{kbus!7fffffff" + std::string(200, '0') + publish);
  const std::string nested =
      kbus_requestMsg(100, "news", std::string(2000, '[') + std::string(2000, ']'), 0, 0, KBUS::kProtocolJson)
          .toString();
  std::string deep = chunk + login + subscribe;
  for (int i = 0; i < 26; ++i) deep += nested;
  put("broker", "nested-words", deep + publish);
  return 0;
}
