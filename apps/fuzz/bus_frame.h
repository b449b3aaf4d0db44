#pragma once
// The fuzzer's input as one application frame of the bus, the same way for every
// program's harness: byte 0 picks the protocol (odd: a plain JSON message "0101";
// even: an application message "0201", wrapped by the harness when bit 1 is clear,
// else the rest taken as its raw body), byte 1 the topic; for a wrapped "0201" the
// type word runs to the first line feed and the rest is the message's data, for
// "0101" and a raw "0201" the rest is the body. `typeWord` is the type word the
// program will read ("" when the body is no application message).
#include <cstddef>
#include <cstdint>
#include <string>

#include "kbus/client/kbus_msg.h"
#include "proto/kbusMsg.pb.h"

namespace busfuzz {

inline bool frameOf(const uint8_t* data, size_t size, const char* const* topics, size_t topicCount,
                    KBUS::kbus_requestMsg* frame, std::string* typeWord) {
    if (size < 2)
        return false;
    const bool plain = data[0] & 1;
    const std::string topic = topics[data[1] % topicCount];
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    if (plain) {
        typeWord->clear();
        *frame = KBUS::kbus_requestMsg(100, topic, rest, 0, 0, "0101");
        return true;
    }
    if (data[0] & 2) {
        KBUS::BusinessMsg msg;
        typeWord->clear();
        if (msg.ParsePartialFromString(rest))
            *typeWord = msg.type();
        *frame = KBUS::kbus_requestMsg(100, topic, rest, 0, 0, "0201");
        return true;
    }
    const size_t eol = rest.find('\n');
    *typeWord = rest.substr(0, eol);
    KBUS::BusinessMsg msg;
    KBUS::MsgHead* head = msg.mutable_msghead();
    head->set_msgtype("0064");
    head->set_sourceid("fuzz");
    head->set_destid("unknow");
    head->set_timestamp("");
    head->set_checksum("");
    msg.set_type(*typeWord);
    msg.set_data(eol == std::string::npos ? std::string() : rest.substr(eol + 1));
    std::string body;
    msg.SerializeToString(&body);
    *frame = KBUS::kbus_requestMsg(100, topic, body, 0, 0, "0201");
    return true;
}

}  // namespace busfuzz
