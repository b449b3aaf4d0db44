#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/http/tests/loopback_http_server.h"
#include "services/crash_dump.h"

using testhttp::Request;
using testhttp::Response;
using testhttp::Server;

namespace {

std::string local_stamp() {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  char buf[32];
  strftime(buf, sizeof(buf), "%Y%m%d_%H%M%S", &t);
  return buf;
}

class CrashDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/crashdump.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // The program and its uploader side by side, as installed.
    ASSERT_EQ(std::system(("cp " CRASHING_PROGRAM " " CRASH_UPLOADER " '" + dir_ + "/'").c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Runs the copied program; returns its wait status and how long it took.
  int run(const char* mode, const std::string& report_base, std::chrono::milliseconds* took) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      struct rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      setenv("FOLIO_CRASH_REPORT_BASE", report_base.c_str(), 1);
      std::string program = dir_ + "/crashing_program";
      execl(program.c_str(), program.c_str(), mode, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    *took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return status;
  }

  std::vector<std::string> dumps() const {
    std::vector<std::string> out;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dmp") == 0) out.push_back(name);
    }
    closedir(d);
    return out;
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string dir_;
};

TEST_F(CrashDumpTest, CrashLeavesANamedDumpBesideTheProgramAndUploadsIt) {
  Server server([](const Request&) {
    Response r;
    r.body = "{\"id\":\"1\"}";
    return r;
  });
  const std::string before = "crashdemo_" + local_stamp() + ".dmp";
  std::chrono::milliseconds took;
  int status = run("crash", server.url(""), &took);
  const std::string after = "crashdemo_" + local_stamp() + ".dmp";
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  auto names = dumps();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_GE(names[0], before);
  EXPECT_LE(names[0], after);
  const std::string dump = read(dir_ + "/" + names[0]);
  EXPECT_NE(dump.find("signal: 11 (SIGSEGV)"), std::string::npos);

  // The crashing program waited for the upload, so it has arrived.
  ASSERT_EQ(server.request_count(), 1u);
  Request req = server.requests()[0];
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.target, "/api/8/minidump/?sentry_key=7c29e0f5d3a84b16c0e97f2d5a63b8e1");
  auto parts = testhttp::parse_multipart(req);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "CUSTOM_FIELD_NAME");
  EXPECT_EQ(parts[0].data, "upload_file_minidump");
  EXPECT_EQ(parts[1].name, "upload_file_minidump");
  EXPECT_EQ(parts[1].filename, names[0]);
  EXPECT_EQ(parts[1].data, dump);
}

TEST_F(CrashDumpTest, UnreachableReportServiceStillEndsTheProcessPromptly) {
  int closed_port;
  {
    Server gone([](const Request&) { return Response(); });
    closed_port = gone.port();
  }
  std::chrono::milliseconds took;
  int status = run("crash", "http://127.0.0.1:" + std::to_string(closed_port), &took);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_LT(took.count(), 15000);
  EXPECT_EQ(dumps().size(), 1u);
}

TEST_F(CrashDumpTest, HandlerNotInstalledLeavesTheDefaultAction) {
  Server server([](const Request&) { return Response(); });
  std::chrono::milliseconds took;
  int status = run("plain", server.url(""), &took);
  // Killed by the signal (or, in sanitizer builds, ended by the sanitizer's report).
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(dumps().empty());
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(CrashUploadUrl, UsesTheServiceBaseAndAccessKey) {
  unsetenv("FOLIO_CRASH_REPORT_BASE");
  const std::string url = crash_upload_url();
  EXPECT_EQ(url.rfind("https://", 0), 0u);
  EXPECT_NE(url.find("/api/8/minidump/?sentry_key=7c29e0f5d3a84b16c0e97f2d5a63b8e1"), std::string::npos);
}

}  // namespace
