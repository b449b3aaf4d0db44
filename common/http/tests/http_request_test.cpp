#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/http/cm_http.h"
#include "common/http/tests/loopback_http_server.h"
#include "common/http/tests/recording_sinks.h"

using testhttp::Request;
using testhttp::Response;
using testhttp::Server;

namespace {

const char kHtml2Page[] =
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<html><title>502</title></html>";

// Runs the tests in a fresh folder: the POST kinds keep a cookie file in the working
// folder.
class TempFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/cmhttp.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    if (chdir("/") == 0) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string dir_;
};
::testing::Environment* const temp_folder = ::testing::AddGlobalTestEnvironment(new TempFolder);

Response page(int status, const std::string& body) {
  Response r;
  r.status = status;
  r.reason = status == 200 ? "OK" : "Error";
  r.body = body;
  return r;
}

TEST(HttpRequest, Html2ErrorPageFailsEveryKindButA404PageCounts) {
  Server html2([](const Request&) { return page(502, kHtml2Page); });
  Server notfound([](const Request&) { return page(404, "<html>not here</html>"); });

  Held<RecordingGetSink> get;
  CAyncHttpPrvd::instance().get(html2.url("/a"), get.sink);
  CAyncHttpPrvd::instance().get(notfound.url("/b"), get.sink);
  ASSERT_TRUE(get->wait(2));
  for (const auto& r : get->results()) {
    if (r.first == html2.url("/a")) {
      EXPECT_FALSE(r.ok);
      EXPECT_NE(r.second.find("HTML 2.0"), std::string::npos);  // the page read so far
    } else {
      EXPECT_TRUE(r.ok);
      EXPECT_EQ(r.second, "<html>not here</html>");
      EXPECT_EQ(r.size, 21.0);
    }
  }

  Held<RecordingPostSink> post;
  HttpFieldMap fields{{"a", "1"}};
  CAyncHttpPrvd::instance().post(html2.url("/p"), "x=1", "tag1", post.sink);
  CAyncHttpPrvd::instance().postForm(html2.url("/f"), fields, post.sink);
  EXPECT_TRUE(fields.empty());
  ASSERT_TRUE(post->wait(2));
  for (const auto& r : post->results()) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, CM_HTTP_FAILED);
    EXPECT_NE(r.response.find("HTML 2.0"), std::string::npos);
  }
}

TEST(HttpRequest, UrlEncodedPostSendsBodyUnchangedWithItsHeaders) {
  Server server([](const Request& req) { return page(500, "echo:" + req.body); });
  Held<RecordingPostSink> sink;
  CAyncHttpPrvd::instance().post(server.url("/api"), "a=1&b=x y", "t", sink.sink);
  ASSERT_TRUE(sink->wait(1));
  auto r = sink->results()[0];
  EXPECT_TRUE(r.ok);  // no HTTP status is examined
  EXPECT_EQ(r.url, server.url("/api"));
  EXPECT_EQ(r.response, "echo:a=1&b=x y");
  EXPECT_EQ(r.tag, "t");
  Request req = server.requests()[0];
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(req.header("x-requested-with"), "XMLHttpRequest");
  EXPECT_EQ(req.header("user-agent"), "android");
}

TEST(HttpRequest, UrlEncodedPostMapsTransferErrors) {
  Server silent([](const Request&) {
    Response r;
    r.no_answer = true;
    return r;
  });
  int closed_port;
  {
    Server gone([](const Request&) { return Response(); });
    closed_port = gone.port();
  }
  Held<RecordingPostSink> sink;
  CAyncHttpPrvd::instance().post(silent.url("/"), "", "nothing", sink.sink);
  CAyncHttpPrvd::instance().post("http://127.0.0.1:" + std::to_string(closed_port) + "/", "", "refused",
                                 sink.sink);
  CAyncHttpPrvd::instance().post("bad://x", "", "other", sink.sink);
  ASSERT_TRUE(sink->wait(3));
  for (const auto& r : sink->results()) {
    EXPECT_FALSE(r.ok);
    int expected = r.tag == "other" ? CM_HTTP_FAILED : CM_HTTP_NO_CONNECTION;
    EXPECT_EQ(r.code, expected) << r.tag;
  }
}

TEST(HttpRequest, MissingUploadFileFailsWithoutTraffic) {
  Server server([](const Request&) { return page(200, "ok"); });
  Held<RecordingPostSink> sink;
  CAyncHttpPrvd::instance().uploadFile(server.url("/u"), "no/such/file.dmp", {}, sink.sink, true);
  ASSERT_TRUE(sink->wait(1));
  auto r = sink->results()[0];
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, CM_HTTP_NO_FILE);
  EXPECT_EQ(r.response, "");
  EXPECT_EQ(r.tag, "");
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(HttpRequest, UploadNamesTheFilePartAfterTheCustomField) {
  {
    std::ofstream("crash.dmp") << "dump bytes";
  }
  struct Case {
    HttpFieldMap fields;
    std::string file_part;
  } cases[] = {
      {{{"CUSTOM_FIELD_NAME", "upload_file_minidump"}}, "upload_file_minidump"},
      {{{"user", "u1"}}, "file"},
  };
  for (const auto& c : cases) {
    Server server([](const Request&) { return page(200, "stored"); });
    Held<RecordingPostSink> sink;
    CAyncHttpPrvd::instance().uploadFile(server.url("/u"), "crash.dmp", c.fields, sink.sink, true);
    ASSERT_TRUE(sink->wait(1));
    EXPECT_TRUE(sink->results()[0].ok);
    auto parts = testhttp::parse_multipart(server.requests()[0]);
    ASSERT_EQ(parts.size(), c.fields.size() + 1);
    size_t i = 0;
    for (const auto& f : c.fields) {  // ordinary parts, the custom field included
      EXPECT_EQ(parts[i].name, f.first);
      EXPECT_EQ(parts[i].data, f.second);
      EXPECT_EQ(parts[i].filename, "");
      ++i;
    }
    EXPECT_EQ(parts.back().name, c.file_part);
    EXPECT_EQ(parts.back().filename, "crash.dmp");
    EXPECT_EQ(parts.back().data, "dump bytes");
  }
}

TEST(HttpRequest, UploadWaitEndsAtItsLimitWhileTheServerStalls) {
  {
    std::ofstream("slow.dmp") << "x";
  }
  std::atomic<Server*> self{nullptr};
  Server staller([&](const Request&) {
    self.load()->stall();
    return page(200, "late");
  });
  self = &staller;
  Held<RecordingPostSink> sink;
  auto start = std::chrono::steady_clock::now();
  CAyncHttpPrvd::instance().uploadFile(staller.url("/u"), "slow.dmp", {}, sink.sink, true, 300);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(290));
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_TRUE(sink->results().empty());  // the upload goes on
  staller.release();
  ASSERT_TRUE(sink->wait(1));
  EXPECT_TRUE(sink->results()[0].ok);
}

TEST(HttpRequest, FiftyConcurrentPostsEachGetTheirOwnAnswer) {
  Server server([](const Request& req) { return page(200, "re:" + req.body); });
  Held<RecordingPostSink> sink;
  for (int i = 0; i < 50; ++i)
    CAyncHttpPrvd::instance().post(server.url("/p"), "n=" + std::to_string(i), std::to_string(i), sink.sink);
  ASSERT_TRUE(sink->wait(50, 30000));
  std::vector<bool> seen(50, false);
  for (const auto& r : sink->results()) {
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.response, "re:n=" + r.tag);
    seen[std::stoi(r.tag)] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  EXPECT_EQ(server.request_count(), 50u);
}

}  // namespace
