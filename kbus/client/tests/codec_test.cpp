#include <sys/wait.h>
#include <unistd.h>

#include "kbus/client/error_codes.h"
#include "kbus/client/kbus_msg.h"

#include <gtest/gtest.h>

#include <set>

using KBUS::kbus_requestMsg;

namespace {

std::string validFrame(const std::string& topic = "T000", const std::string& body = "") {
  return kbus_requestMsg(kbus_requestMsg::createMsgId(), 3, topic, body, 1, 0, "0201").toString();
}

TEST(FrameCodec, WritesTheDocumentedLayout) {
  const std::string id = kbus_requestMsg::createMsgId();
  kbus_requestMsg m(id, 100, "shared-bussiness-0", "0123456789", 0, 0, "0201");
  const std::string text = m.toString();
  EXPECT_EQ(text.size(), 90u);
  EXPECT_EQ(text, "{kbus!0000005a" + id + "0064" + "12" + "shared-bussiness-0" + "00" + "0201" + "0123456789");

  kbus_requestMsg control(id, 5, "T000", "", 0, 0, "0201");
  EXPECT_EQ(control.toString().size(), 66u);
  EXPECT_EQ(control.toString().substr(6, 8), "00000042");
}

TEST(FrameCodec, ReadsBackWhatItWrites) {
  const std::string id = kbus_requestMsg::createMsgId();
  kbus_requestMsg in(id, 1000, "topic/a", std::string("bin\0ary", 7), 1, 1, "0101");
  kbus_requestMsg out;
  ASSERT_EQ(kbus_requestMsg::toMsg(in.toString(), out), 0);
  EXPECT_EQ(out.getMsgId(), id);
  EXPECT_EQ(out.getMsgType(), 1000);
  EXPECT_EQ(out.getTopic(), "topic/a");
  EXPECT_EQ(out.getTopicLen(), 7);
  EXPECT_EQ(out.getMsgBody(), std::string("bin\0ary", 7));
  EXPECT_EQ(out.getReply(), 1);
  EXPECT_EQ(out.getQos(), 1);
  EXPECT_EQ(out.getProtocol(), "0101");
  EXPECT_EQ(out.msgLength(), 62 + 7 + 7);
}

TEST(FrameCodec, RejectsMalformedFrames) {
  const std::string good = validFrame("T000", "body");
  struct Case {
    const char* name;
    std::string text;
  };
  auto with = [&](std::size_t pos, const std::string& repl) {
    std::string t = good;
    t.replace(pos, repl.size(), repl);
    return t;
  };
  const Case cases[] = {
      {"61 bytes", good.substr(0, 61)},
      {"one byte short of its length", good.substr(0, good.size() - 1)},
      {"wrong magic", with(0, "{kbus?")},
      {"length not hex", with(6, "0000004g")},
      {"length below the smallest frame", with(6, "0000003e")},
      {"type not hex", with(50, "00x3")},
      {"topic length 00", with(54, "00")},
      {"topic length not hex", with(54, "zz")},
      {"topic runs past the end", with(54, "ff")},
      {"reply digit 2", with(60, "2")},
      {"qos digit 2", with(61, "2")},
      {"reply not a digit", with(60, "x")},
      {"protocol 0301", with(62, "0301")},
  };
  for (const Case& c : cases) {
    kbus_requestMsg out;
    EXPECT_EQ(kbus_requestMsg::toMsg(c.text, out), KBUS::KBUS_ERR_MSG_FORMAT) << c.name;
  }
}

TEST(FrameCodec, AcceptsUpperCaseHexAndTrailingBytes) {
  std::string text = validFrame("T000", std::string(200, 'x'));  // length 0x10a
  ASSERT_EQ(text.substr(6, 8), "0000010a");
  text.replace(6, 8, "0000010A");
  kbus_requestMsg out;
  ASSERT_EQ(kbus_requestMsg::toMsg(text + "tail", out), 0);
  EXPECT_EQ(out.getMsgBody(), std::string(200, 'x') + "tail");
}

TEST(FrameCodec, WriterAlwaysWritesTheTrueLength) {
  kbus_requestMsg m(7, "a", "b", 0, 0, "0201");
  m.setTopic("longer-topic");
  m.setMsgBody("longer body");
  const std::string text = m.toString();
  kbus_requestMsg out;
  ASSERT_EQ(kbus_requestMsg::toMsg(text, out), 0);
  EXPECT_EQ(static_cast<std::size_t>(out.msgLength()), text.size());
  EXPECT_EQ(out.getMsgBody(), "longer body");
}

TEST(FrameCodec, MessageIdsAreFreshUuids) {
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) {  // several blocks of random bytes
    std::string id = kbus_requestMsg::createMsgId();
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[dash], '-');
    EXPECT_EQ(id[14], '4');
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);
}

TEST(FrameCodec, ForkedChildDoesNotRepeatItsParentsIds) {
  (void)kbus_requestMsg::createMsgId();  // the parent holds a partly used block
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string id = kbus_requestMsg::createMsgId();
    ssize_t n = ::write(fds[1], id.data(), id.size());
    ::_exit(n == 36 ? 0 : 1);
  }
  ::close(fds[1]);
  char child[36];
  ASSERT_EQ(::read(fds[0], child, sizeof child), 36);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_NE(std::string(child, 36), kbus_requestMsg::createMsgId());
}

TEST(FrameCodec, WritabilityCheck) {
  kbus_requestMsg ok(100, "t", "{}", 0, 1, "0201");
  EXPECT_TRUE(ok.isWritable());
  kbus_requestMsg m = ok;
  m.setTopic("");
  EXPECT_FALSE(m.isWritable());
  m = ok;
  m.setTopic(std::string(256, 't'));
  EXPECT_FALSE(m.isWritable());
  m.setTopic(std::string(255, 't'));
  EXPECT_TRUE(m.isWritable());
  m = ok;
  m.setQos(2);
  EXPECT_FALSE(m.isWritable());
  m = ok;
  m.setReply(-1);
  EXPECT_FALSE(m.isWritable());
  EXPECT_FALSE(kbus_requestMsg().isWritable());
}

TEST(ErrorCodes, TextsAndRange) {
  EXPECT_EQ(KBUS::getErrorText(0), "正确");
  EXPECT_EQ(KBUS::getErrorText(14), "用户名或密码不正确");
  EXPECT_EQ(KBUS::getErrorText(24), "反馈消息格式不合法");
  EXPECT_EQ(KBUS::getErrorText(25), "错误编码号超出范围");
  EXPECT_EQ(KBUS::getErrorText(-1), "错误编码号超出范围");
}

}  // namespace
