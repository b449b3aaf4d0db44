#pragma once
// Test support for programs that link the bus client library, which carries the
// wire schema itself (linking it twice is refused by protobuf at start-up): a raw
// peer's login and subscribe requests encoded here by hand, and a client
// configuration that fits the test broker.
#include <string>

#include "testsupport/broker_process.h"
#include "testsupport/raw_client.h"

namespace kbusd_test {

// A length-delimited protocol-buffer field.
inline std::string pbField(int number, const std::string& bytes) {
  std::string out(1, static_cast<char>(number << 3 | 2));
  size_t n = bytes.size();
  for (; n >= 0x80; n >>= 7) out += static_cast<char>((n & 0x7f) | 0x80);
  out += static_cast<char>(n);
  return out + bytes;
}

inline std::string pbHead(const std::string& type, const std::string& source) {
  return pbField(1, type) + pbField(2, source) + pbField(3, "KBSRV") + pbField(4, "0") +
         pbField(5, "---");
}

// Connects and logs in as `id`; true when the broker accepted.
inline bool peerLogin(RawClient& peer, int port, const std::string& id) {
  const std::string body = pbField(1, pbHead("1", id)) + pbField(2, kUser) +
                           pbField(3, kPassword) + pbField(4, id);
  KBUS::kbus_requestMsg answer;
  return peer.connect(port) && peer.send(makeFrame(1, "T000", body)) && peer.readFrame(answer) &&
         answer.getMsgType() == 1000 &&
         answer.getMsgBody().find(pbField(2, "0")) != std::string::npos;
}

// Subscribes and waits for the broker's answer; a persistent subscription (the
// frame's QoS flag) makes the broker keep the topic's last message.
inline bool peerSubscribe(RawClient& peer, const std::string& id, const std::string& topic,
                          bool persistent = false) {
  const std::string body = pbField(1, pbHead("3", id)) + pbField(2, topic);
  KBUS::kbus_requestMsg answer;
  return peer.send(makeFrame(3, "T000", body, 1, persistent ? 1 : 0)) &&
         peer.readFrameOfType(answer, 1000, topic);
}

// A bus client configuration for the test broker's account, registry and INI folder.
inline std::string clientConfigXml(const std::string& clientId,
                                   const std::string& password = kPassword) {
  return std::string("<sdk><name>kbus</name><version>1.0</version></sdk>\n") + "<port><ini>" +
         kIniFolder + "</ini></port>\n"
         "<connector><serverAddr>127.0.0.1</serverAddr><serverPort>0</serverPort></connector>\n"
         "<login><username>" + kUser + "</username><password>" + password +
         "</password><clientId>" + clientId + "</clientId></login>\n"
         "<registry><path1>" + kRegistryPath1 + "</path1><path2>" + kRegistryPath2 +
         "</path2></registry>\n"
         "<keep_alive><value>5</value></keep_alive>\n"
         "<log><print>8</print><report>0</report></log>\n";
}

}  // namespace kbusd_test
