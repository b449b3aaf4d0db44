#include "proto/kbusMsg.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A head with all five fields set, as every writer of the suite fills it.
KBUS::MsgHead* full_head(const std::string& msg_type = "", const std::string& source = "") {
  auto* head = new KBUS::MsgHead;
  head->set_msgtype(msg_type);
  head->set_sourceid(source);
  head->set_destid("");
  head->set_timestamp("");
  head->set_checksum("");
  return head;
}

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(AppSchema, EmptyHeadToolbarMessageGoldenBytes) {
  KBUS::BusinessMsg msg;
  msg.set_data("");  // setters called out of field order on purpose
  msg.set_type("toolbar");
  msg.set_allocated_msghead(full_head());
  std::string wire;
  ASSERT_TRUE(msg.SerializeToString(&wire));
  const std::string expected = bytes({0x0A, 10, 0x0A, 0, 0x12, 0, 0x1A, 0, 0x22, 0, 0x2A, 0, 0x12, 7}) +
                               "toolbar" + bytes({0x1A, 0});
  EXPECT_EQ(expected, wire);
}

TEST(AppSchema, RoundTripKeepsEveryField) {
  KBUS::BusinessMsg msg;
  msg.set_allocated_msghead(full_head("0064", "board"));
  msg.set_type("pen");
  msg.set_data(R"({"directives":"pen","arg":{}})");
  std::string wire;
  ASSERT_TRUE(msg.SerializeToString(&wire));

  KBUS::BusinessMsg back;
  ASSERT_TRUE(back.ParseFromString(wire));
  EXPECT_EQ("0064", back.msghead().msgtype());
  EXPECT_EQ("board", back.msghead().sourceid());
  EXPECT_EQ("pen", back.type());
  EXPECT_EQ(msg.data(), back.data());
}

TEST(AppSchema, MissingRequiredFieldIsRejected) {
  // Head without its checksum (tag 0x2A): the message does not parse.
  const std::string head_bytes = bytes({0x0A, 0, 0x12, 0, 0x1A, 0, 0x22, 0});
  const std::string wire = bytes({0x0A, static_cast<int>(head_bytes.size())}) + head_bytes +
                           bytes({0x12, 1}) + "x" + bytes({0x1A, 0});
  KBUS::BusinessMsg msg;
  EXPECT_FALSE(msg.ParseFromString(wire));

  // The writer side refuses too: an unset head field leaves the message uninitialised.
  KBUS::BusinessMsg partial;
  auto* head = full_head();
  head->clear_checksum();
  partial.set_allocated_msghead(head);
  partial.set_type("x");
  partial.set_data("");
  EXPECT_FALSE(partial.IsInitialized());
  partial.mutable_msghead()->set_checksum("");
  EXPECT_TRUE(partial.IsInitialized());
}

TEST(AppSchema, GarbageAndNonUtf8) {
  KBUS::BusinessMsg msg;
  EXPECT_FALSE(msg.ParseFromString(bytes({0x0A, 0x7F, 0x01})));  // length past the end

  // A text that is not valid UTF-8 is accepted (proto2 strings are bytes).
  KBUS::BusinessMsg odd;
  odd.set_allocated_msghead(full_head());
  odd.set_type("t");
  odd.set_data(bytes({0xC3, 0x28}));
  std::string wire;
  ASSERT_TRUE(odd.SerializeToString(&wire));
  KBUS::BusinessMsg back;
  EXPECT_TRUE(back.ParseFromString(wire));
  EXPECT_EQ(bytes({0xC3, 0x28}), back.data());
}

TEST(AppSchema, UnknownFieldsSurviveARoundTrip) {
  KBUS::BusinessMsg msg;
  msg.set_allocated_msghead(full_head());
  msg.set_type("t");
  msg.set_data("d");
  std::string wire;
  ASSERT_TRUE(msg.SerializeToString(&wire));
  wire += bytes({0x22, 2}) + "zz";  // field 4, unknown to the schema
  KBUS::BusinessMsg back;
  ASSERT_TRUE(back.ParseFromString(wire));
  std::string again;
  ASSERT_TRUE(back.SerializeToString(&again));
  EXPECT_EQ(wire, again);
}

TEST(AppSchema, SetAllocatedHeadReplacesAndClears) {
  KBUS::BusinessMsg msg;
  msg.set_allocated_msghead(full_head("a"));
  msg.set_allocated_msghead(full_head("b"));  // the first head is deleted (ASan checks)
  EXPECT_EQ("b", msg.msghead().msgtype());
  msg.set_allocated_msghead(nullptr);
  EXPECT_FALSE(msg.has_msghead());

  KBUS::StartProcessAckMsg ack;
  ack.set_allocated_msghead(full_head());
  ack.set_processname("p");
  ack.set_result("0");
  EXPECT_FALSE(ack.IsInitialized());
  ack.set_reserved("");
  EXPECT_TRUE(ack.IsInitialized());
}

}  // namespace
