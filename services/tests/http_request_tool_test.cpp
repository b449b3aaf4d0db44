#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/http/tests/loopback_http_server.h"
#include "services/http_request_tool.h"
#include "services/share_requests.h"
#include "services/tests/reference_signature.h"
#include "services/tests/reply_recorder.h"

using testhttp::Request;
using testhttp::Response;
using testhttp::Server;

namespace {

class WebApiTest : public ::testing::Test {
 protected:
  WebApiTest()
      : server_([this](const Request& req) { return answer(req); }) {
    config_.appId = "A1";
    config_.appSecret = "secret";
    config_.host = "127.0.0.1";
    config_.stage = "TEST";
    transport_.scheme = "http";
    transport_.port = std::to_string(server_.port());
  }

  virtual Response answer(const Request& req) {
    Response r;
    r.status = status_;
    r.body = "answer to " + req.target;
    return r;
  }

  std::unique_ptr<CHttpRequestTool> tool() { return std::make_unique<CHttpRequestTool>(config_, transport_); }

  ApiRequest* request(int kind, uint32_t message, const std::string& path, std::vector<ApiParam> params = {}) {
    auto* r = new ApiRequest;
    r->kind = kind;
    r->hwnd = &replies_.target;
    r->message = message;
    r->path = path;
    r->params = std::move(params);
    return r;
  }

  // Recomputes the signature from what the server received.
  void expect_signed(const Request& req, const std::string& signed_path) {
    EXPECT_EQ(req.header("s-auth-version"), "1");
    EXPECT_EQ(req.header("s-auth-groupid"), "null");
    EXPECT_EQ(req.header("s-auth-stage"), "TEST");
    EXPECT_EQ(req.header("s-auth-appid"), "A1");
    EXPECT_EQ(req.header("content-type"), "application/x-www-form-urlencoded;charset=UTF-8");
    const std::string text =
        signed_path + "|" + req.header("s-auth-nonce") + "|" + req.header("s-auth-timestamp") + "|A1";
    EXPECT_EQ(req.header("s-auth-signature"), reference_signature("secret", text));
  }

  int status_ = 200;
  ApiConfig config_;
  CHttpRequestTool::Transport transport_;
  ReplyRecorder replies_;
  Server server_;
};

TEST_F(WebApiTest, SignedGetSendsTheQueryUnencodedAndRepliesWithTheText) {
  auto t = tool();
  t->enqueue(request(SignedGet, 1124, "/p/q", {{"extension", "png", 0}, {"v", "a&b=c", 0}}));
  auto r = replies_.wait(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].sent);
  EXPECT_EQ(r[0].msg, 1124u);
  EXPECT_EQ(r[0].wparam, 1u);
  EXPECT_EQ(r[0].text, "answer to /p/q?extension=png&v=a&b=c");
  Request req = server_.requests()[0];
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.target, "/p/q?extension=png&v=a&b=c");
  EXPECT_NE(req.header("user-agent").find("Chrome/46.0.2490.86"), std::string::npos);
  expect_signed(req, "/p/q?extension=png&v=a&b=c");
}

TEST_F(WebApiTest, SignedPostFormEncodesTheBodyAndSignsTheBarePath) {
  auto t = tool();
  const std::vector<std::string> urls = {"http://files/a.png?x=1&y=2", "http://files/b c.png"};
  ApiRequest* share = make_share_file_request(&replies_.target, urls, "u+1");
  EXPECT_EQ(share->message, 1125u);
  t->enqueue(share);
  auto r = replies_.wait(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].wparam, 1u);
  Request req = server_.requests()[0];
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.target, "/nextroom/share/shareFile");
  expect_signed(req, "/nextroom/share/shareFile");
  auto form = testhttp::parse_form(req.body);
  ASSERT_EQ(form.size(), 2u);
  EXPECT_EQ(form[0].first, "userId");
  EXPECT_EQ(form[0].second, "u+1");
  EXPECT_EQ(form[1].first, "filePaths");
  EXPECT_EQ(form[1].second,
            "[{\"filePath\":\"http://files/a.png?x=1&y=2\"},{\"filePath\":\"http://files/b c.png\"}]\n");
  // Ordinary texts keep their bytes: only reserved characters are escaped.
  EXPECT_EQ(req.body.rfind("userId=u%2B1&filePaths=", 0), 0u);
}

TEST_F(WebApiTest, UploadPreparePathAndSignedQuery) {
  auto t = tool();
  t->enqueue(make_upload_prepare_request(&replies_.target));
  auto r = replies_.wait(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg, 1124u);
  Request req = server_.requests()[0];
  EXPECT_EQ(req.target, "/nextroom/resourceServer/resource/upload/prepare?extension=png");
  expect_signed(req, "/nextroom/resourceServer/resource/upload/prepare?extension=png");
}

TEST_F(WebApiTest, UploadSendsTicketFieldsAndTheFileAsAParseableForm) {
  char path[] = "/tmp/page.XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "PNGDATA", 7), 7);
  close(fd);
  UploadTicket ticket{server_.url("/upload"), "k", "t", "c", "e"};
  auto t = tool();
  t->enqueue(make_upload_file_request(&replies_.target, ticket, path));
  auto r = replies_.wait(1);
  unlink(path);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg, 1126u);
  EXPECT_EQ(r[0].wparam, 1u);
  auto parts = testhttp::parse_multipart(server_.requests()[0]);
  ASSERT_EQ(parts.size(), 5u);
  const char* names[] = {"appKey", "token", "contextId", "expires"};
  const char* values[] = {"k", "t", "c", "e"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(parts[i].name, names[i]);
    EXPECT_EQ(parts[i].data, values[i]);
  }
  EXPECT_EQ(parts[4].name, "file");
  EXPECT_EQ(parts[4].data, "PNGDATA");
}

TEST_F(WebApiTest, ErrorStatusIsStillASuccessReply) {
  status_ = 500;
  auto t = tool();
  t->enqueue(request(SignedGet, 1, "/err"));
  auto r = replies_.wait(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].wparam, 1u);
  EXPECT_EQ(r[0].text, "answer to /err");
}

TEST_F(WebApiTest, UnreachableServiceGivesTheFailureReplyForEachKind) {
  int closed_port;
  {
    Server gone([](const Request&) { return Response(); });
    closed_port = gone.port();
  }
  CHttpRequestTool refused(config_, CHttpRequestTool::Transport{"http", std::to_string(closed_port)});
  refused.enqueue(request(SignedGet, 1, "/x"));
  refused.enqueue(request(Upload, 2, "http://127.0.0.1:" + std::to_string(closed_port) + "/u", {{"a", "1", 0}}));
  refused.enqueue(request(SignedPost, 3, "/y", {{"a", "1", 0}}));
  auto r = replies_.wait(3);
  ASSERT_EQ(r.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(r[i].sent);
    EXPECT_EQ(r[i].msg, i + 1);
    EXPECT_EQ(r[i].wparam, 0u);
    EXPECT_EQ(r[i].lparam, 0);
  }
}

TEST_F(WebApiTest, RequestsRunInQueueOrderOnOneWorker) {
  auto t = tool();
  for (uint32_t i = 0; i < 8; ++i) t->enqueue(request(SignedGet, 100 + i, "/n" + std::to_string(i)));
  auto r = replies_.wait(8);
  ASSERT_EQ(r.size(), 8u);
  auto calls = replies_.target.calls();
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(r[i].msg, 100 + i);
    EXPECT_EQ(r[i].text, "answer to /n" + std::to_string(i));
    EXPECT_EQ(calls[i].thread, calls[0].thread);
    EXPECT_NE(calls[i].thread, std::this_thread::get_id());
  }
}

TEST_F(WebApiTest, DownloadPostsAnOwnedTextWithTheLocalFile) {
  char dir[] = "/tmp/apidl.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/got.txt";
  auto t = tool();
  auto* dl = request(Download, 7, server_.url("/dl"));
  dl->localFile = file;
  t->enqueue(dl);
  auto r = replies_.wait(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].sent);
  EXPECT_EQ(r[0].wparam, 1u);
  EXPECT_EQ(r[0].text, file);
  std::ifstream in(file);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "answer to /dl");
  std::system(("rm -rf " + std::string(dir)).c_str());
}

}  // namespace
