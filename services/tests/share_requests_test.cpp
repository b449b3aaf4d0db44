#include <string>

#include <gtest/gtest.h>

#include "services/http_request_tool.h"
#include "services/share_requests.h"

namespace {

TEST(ShareReplies, PrepareReplyFillsTheTicket) {
  UploadTicket ticket;
  ASSERT_TRUE(parse_upload_prepare_response(
      R"({"code":200,"data":{"uploads":[{"host":"h","params":{"appKey":"k","token":"t","contextId":"c","expires":1700}}]}})",
      ticket));
  EXPECT_EQ(ticket.host, "h");
  EXPECT_EQ(ticket.appKey, "k");
  EXPECT_EQ(ticket.token, "t");
  EXPECT_EQ(ticket.contextId, "c");
  EXPECT_EQ(ticket.expires, "1700");
}

TEST(ShareReplies, UploadAndShareRepliesReadTheirResult) {
  std::string url = "old";
  EXPECT_TRUE(parse_upload_response(R"({"status":2,"url":"http://x/p.png","message":"ok"})", url));
  EXPECT_EQ(url, "http://x/p.png");
  EXPECT_TRUE(parse_upload_response(R"({"status":2})", url));
  EXPECT_EQ(url, "");
  std::string data;
  EXPECT_TRUE(parse_share_response(R"({"success":1,"data":"share-code"})", data));
  EXPECT_EQ(data, "share-code");
  EXPECT_TRUE(parse_share_response(R"({"success":true,"data":"t"})", data));
  EXPECT_EQ(data, "t");
}

// Malformed or failing replies: false, and the out values stay as they were.
TEST(ShareReplies, MalformedRepliesAreRefusedWithoutThrowing) {
  const char* prepare[] = {
      nullptr,
      "not json",
      "[1,2]",
      "\"text\"",
      R"({"code":500})",
      R"({"code":"200"})",
      R"({"code":{"v":200}})",
      R"({"code":200})",
      R"({"code":200,"data":[]})",
      R"({"code":200,"data":{"uploads":{}}})",
      R"({"code":200,"data":{"uploads":[]}})",
      R"({"code":200,"data":{"uploads":[5]}})",
      R"({"code":200,"data":{"uploads":[{"host":{},"params":{}}]}})",
      R"({"code":200,"data":{"uploads":[{"host":"h","params":[1]}]}})",
      R"({"code":200,"data":{"uploads":[{"host":"h","params":{"token":[1]}}]}})",
      R"({"code":1e30})",
  };
  for (const char* text : prepare) {
    UploadTicket ticket;
    ticket.host = "keep";
    EXPECT_NO_THROW(EXPECT_FALSE(parse_upload_prepare_response(text, ticket)) << (text ? text : "null"));
    EXPECT_EQ(ticket.host, "keep");
  }
  const char* upload[] = {nullptr, "{", R"({"status":"2"})", R"({"status":3,"url":"u"})",
                          R"({"status":2,"url":["u"]})", R"({"status":2,"message":{}})", "[]"};
  for (const char* text : upload) {
    std::string url = "keep";
    EXPECT_NO_THROW(EXPECT_FALSE(parse_upload_response(text, url)) << (text ? text : "null"));
    EXPECT_EQ(url, "keep");
  }
  const char* share[] = {nullptr, "", R"({"success":0,"data":"d"})", R"({"success":"1"})",
                         R"({"success":1,"data":{"a":1}})", R"({"success":false})", "7"};
  for (const char* text : share) {
    std::string data = "keep";
    EXPECT_NO_THROW(EXPECT_FALSE(parse_share_response(text, data)) << (text ? text : "null"));
    EXPECT_EQ(data, "keep");
  }
}

TEST(ShareRequests, RequestsCarryTheirPathsMessagesAndParameters) {
  platform::RecordingMessageTarget target;
  std::unique_ptr<ApiRequest> prepare(make_upload_prepare_request(&target));
  EXPECT_EQ(prepare->kind, SignedGet);
  EXPECT_EQ(prepare->hwnd, &target);
  EXPECT_EQ(prepare->message, 1124u);
  ASSERT_EQ(prepare->params.size(), 1u);
  EXPECT_EQ(prepare->params[0].name, "extension");
  EXPECT_EQ(prepare->params[0].value, "png");

  std::unique_ptr<ApiRequest> share(make_share_file_request(&target, {}, "u1"));
  EXPECT_EQ(share->kind, SignedPost);
  ASSERT_EQ(share->params.size(), 2u);
  EXPECT_EQ(share->params[1].value, "null\n");  // an empty list
  EXPECT_EQ(share_file_paths_json({"a\"b"}), "[{\"filePath\":\"a\\\"b\"}]\n");
}

}  // namespace
