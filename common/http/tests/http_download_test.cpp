#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/http/cm_http.h"
#include "common/http/tests/loopback_http_server.h"
#include "common/http/tests/recording_sinks.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_home.h"

using testhttp::Request;
using testhttp::Response;
using testhttp::Server;

namespace {

std::string hundred_bytes() {
  std::string s;
  for (int i = 0; i < 100; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The key leaves the set just after the sink has been called.
bool key_released(const std::string& url, const std::string& path) {
  const std::string key = CAyncHttpPrvd::downloadKey(url, path);
  for (int i = 0; i < 500; ++i) {
    if (!CAyncHttpPrvd::instance().hasDownloadKey(key)) return true;
    usleep(10000);
  }
  return false;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Serves the file in full or from the asked range; `cut` bytes of the body are
// sent before the connection is dropped (-1: all).
Response serve_file(const Request& req, const std::string& file, long cut, bool honour_range = true) {
  Response r;
  std::string range = req.header("range");
  if (honour_range && range.rfind("bytes=", 0) == 0) {
    size_t from = std::stoul(range.substr(6));
    r.status = 206;
    r.reason = "Partial Content";
    r.body = file.substr(from);
    r.headers.push_back({"Content-Range", "bytes " + std::to_string(from) + "-" +
                                              std::to_string(file.size() - 1) + "/" +
                                              std::to_string(file.size())});
  } else {
    r.body = file;
  }
  r.send_limit = cut;
  return r;
}

TEST(HttpDownload, FailedTransferLeavesPartialFileThatTheNextOneResumes) {
  const std::string file = hundred_bytes();
  std::atomic<int> calls{0};
  Server server([&](const Request& req) { return serve_file(req, file, calls++ == 0 ? 40 : -1); });
  const std::string path = "resumed.bin";

  Held<RecordingGetSink> first;
  ASSERT_EQ(CAyncHttpPrvd::instance().download(server.url("/f"), path, "tag", first.sink), 0);
  ASSERT_TRUE(first->wait(1));
  EXPECT_FALSE(first->results()[0].ok);
  EXPECT_EQ(read_file(path + ".tmp"), file.substr(0, 40));
  EXPECT_FALSE(exists(path));
  ASSERT_TRUE(key_released(server.url("/f"), path));

  Held<RecordingGetSink> second;
  ASSERT_EQ(CAyncHttpPrvd::instance().download(server.url("/f"), path, "tag", second.sink), 0);
  ASSERT_TRUE(second->wait(1));
  auto r = second->results()[0];
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.first, path);
  EXPECT_EQ(r.second, "tag");
  EXPECT_EQ(r.size, 60.0);  // the length of this transfer
  EXPECT_EQ(server.requests()[1].header("range"), "bytes=40-");
  EXPECT_EQ(server.requests()[1].header("accept-encoding"), "");
  EXPECT_EQ(read_file(path), file);
  EXPECT_FALSE(exists(path + ".tmp"));
  // Percentages count the bytes already present.
  auto progress = second->progress();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  for (int p : progress) EXPECT_TRUE(p == 0 || p >= 40) << p;
}

TEST(HttpDownload, ResumeAnsweredWithTheWholeFileStartsAgain) {
  const std::string file = hundred_bytes();
  Server server([&](const Request& req) { return serve_file(req, file, -1, false); });
  const std::string path = "restarted.bin";
  std::ofstream(path + ".tmp") << std::string(40, 'z');

  Held<RecordingGetSink> sink;
  CAyncHttpPrvd::instance().download(server.url("/f"), path, "", sink.sink);
  ASSERT_TRUE(sink->wait(1));
  ASSERT_TRUE(sink->results()[0].ok);
  EXPECT_EQ(server.requests()[0].header("range"), "bytes=40-");
  EXPECT_EQ(read_file(path), file);
}

TEST(HttpDownload, DuplicateIsRefusedWhileTheFirstRuns) {
  const std::string file = hundred_bytes();
  std::atomic<Server*> self{nullptr};
  Server server([&](const Request& req) {
    self.load()->stall();
    return serve_file(req, file, -1);
  });
  self = &server;
  const std::string url = server.url("/dup");
  const std::string key = CAyncHttpPrvd::downloadKey(url, "dup.bin");
  EXPECT_EQ(key.size(), 32u);

  Held<RecordingGetSink> first, second;
  ASSERT_NE(CAyncHttpPrvd::instance().startDownload(url, "dup.bin", "", first.sink), nullptr);
  ASSERT_TRUE(server.wait_stalled(5000));
  EXPECT_TRUE(CAyncHttpPrvd::instance().hasDownloadKey(key));
  EXPECT_EQ(CAyncHttpPrvd::instance().download(url, "dup.bin", "", second.sink), CM_HTTP_NO_FILE);
  EXPECT_EQ(second->refs(), 1);  // only the test's own reference
  // Another file from the same URL is a different download.
  Held<RecordingGetSink> other;
  EXPECT_EQ(CAyncHttpPrvd::instance().download(url, "other.bin", "", other.sink), 0);

  server.release();
  ASSERT_TRUE(first->wait(1));
  ASSERT_TRUE(other->wait(1));
  EXPECT_TRUE(key_released(url, "dup.bin"));
  // A worker gives its key back after it has called the sink: each is done before the
  // test ends (and the process with it).
  EXPECT_TRUE(key_released(url, "other.bin"));
  EXPECT_EQ(CAyncHttpPrvd::instance().download(url, "dup.bin", "", second.sink), 0);
  ASSERT_TRUE(second->wait(1));
  EXPECT_TRUE(key_released(url, "dup.bin"));
}

struct Context : CReferenceControl {
  std::atomic<int> completes{0}, failures{0};
};

TEST(HttpDownload, FunctionVariantCallsBackWithItsContext) {
  Server server([&](const Request& req) { return serve_file(req, "abc", -1); });
  auto* ctx = new Context;
  ctx->AddRef();
  static std::atomic<int> done{0};
  done = 0;
  CAyncHttpPrvd::instance().download(
      server.url("/c"), "ctx.bin", "t",
      [](CReferenceControl* c, const std::string& path, const std::string& tag, double size) {
        static_cast<Context*>(c)->completes++;
        EXPECT_EQ(path, "ctx.bin");
        EXPECT_EQ(tag, "t");
        EXPECT_EQ(size, 3.0);
        done = 1;
      },
      [](CReferenceControl* c, const std::string&, const std::string&) {
        static_cast<Context*>(c)->failures++;
        done = 1;
      },
      ctx);
  for (int i = 0; i < 1000 && !done; ++i) usleep(10000);
  EXPECT_EQ(ctx->completes.load(), 1);
  EXPECT_EQ(ctx->failures.load(), 0);
  EXPECT_EQ(read_file("ctx.bin"), "abc");
  ctx->Release();
}

TEST(HttpDownload, FailedFinalRenameIsAFailure) {
  Server server([&](const Request& req) { return serve_file(req, "data", -1); });
  ASSERT_EQ(mkdir("busy", 0755), 0);
  std::ofstream("busy/keep") << "x";  // a non-empty folder cannot be replaced
  Held<RecordingGetSink> sink;
  CHttpDownloadReq* req = CAyncHttpPrvd::instance().startDownload(server.url("/r"), "busy", "", sink.sink);
  ASSERT_NE(req, nullptr);
  ASSERT_TRUE(sink->wait(1));
  EXPECT_FALSE(sink->results()[0].ok);
  EXPECT_EQ(read_file("busy.tmp"), "data");
}

// A process that ends while a download runs: the transfer is aborted, its sink hears
// of it and its thread is joined before the process's libraries are torn down (the
// child prints "failed" from the sink during the exit; a thread cut off by the end of
// the process never gets there).
TEST(HttpDownload, AProcessEndingDuringADownloadStopsItFirst) {
  if (const char* url = std::getenv("CM_HTTP_END_DURING_DOWNLOAD")) {
    struct Reporting : IHttpRequest_Get_Sink {
      void onHttpGetProgress(const std::string&, const std::string&, int) override { progressed = true; }
      void onHttpGetComplete(const std::string&, const std::string&, double) override { say("completed\n"); }
      void onHttpGetFailed(const std::string&, const std::string&) override { say("failed\n"); }
      static void say(const char* text) { ::write(1, text, std::strlen(text)); }
      std::atomic<bool> progressed{false};
    };
    auto* reporting = new Reporting;
    reporting->AddRef();
    ASSERT_EQ(CAyncHttpPrvd::instance().download(url, "never.bin", "", reporting), 0);
    // Until the server holds the request: the test then makes "stalled" in the home
    // both share (this program works in a folder of its own).
    const std::string stalled = std::string(std::getenv("HOME")) + "/stalled";
    for (int i = 0; i < 1000 && !(reporting->progressed && exists(stalled)); ++i) usleep(10000);
    Reporting::say(reporting->progressed ? "transferring\n" : "no progress\n");
    reporting->Release();  // the download holds its own reference
    std::exit(0);
  }
  std::atomic<Server*> self{nullptr};
  Server server([&](const Request&) {
    self.load()->stall();
    return Response();
  });
  self = &server;
  kbusd_test::TempHome home;
  ::setenv("CM_HTTP_END_DURING_DOWNLOAD", server.url("/never").c_str(), 1);
  testsupport::ChildProcess child;
  const bool started = child.start("/proc/self/exe", {"--gtest_filter=HttpDownload.AProcessEndingDuringADownloadStopsItFirst"},
                                   home.path() + "/child.out", home.path());
  ::unsetenv("CM_HTTP_END_DURING_DOWNLOAD");
  ASSERT_TRUE(started);
  ASSERT_TRUE(server.wait_stalled(10000)) << child.output();
  std::ofstream(std::string(std::getenv("HOME")) + "/stalled") << "";
  EXPECT_EQ(child.waitExit(10000), 0) << child.output();
  EXPECT_NE(child.output().find("transferring\nfailed\n"), std::string::npos) << child.output();
  server.release();
}

}  // namespace
