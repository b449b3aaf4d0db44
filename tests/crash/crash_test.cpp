// Each program that installs the crash handler, started from a copy of the suite's
// layout: a crash leaves its dump beside the program, and the uploader laid out there
// sends it to the crash-report service (a loopback stand-in).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/http/tests/loopback_http_server.h"
#include "testsupport/broker_process.h"
#include "testsupport/child_process.h"
#include "testsupport/hand_encoded.h"
#include "testsupport/suite_layout.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;      // the program file, and its dumps' prefix
  const char* folder;    // under the layout
  const char* config;    // its bus configuration, under the folder
  const char* clientId;  // its name on the bus
};

void PrintTo(const Program& p, std::ostream* out) { *out << p.name; }

class CrashUpload : public ::testing::TestWithParam<Program> {};

TEST_P(CrashUpload, TheDumpReachesTheReportServiceThroughTheUploaderBesideTheProgram) {
  const Program& p = GetParam();
  kbusd_test::TempHome home;
  kbusd_test::BrokerProcess broker(home.path() + "/kbusd");
  ASSERT_TRUE(broker.start());
  testhttp::Server service([](const testhttp::Request&) {
    testhttp::Response r;
    r.body = "{\"id\":\"1\"}";
    return r;
  });

  const std::string folder = home.path() + "/suite/" + p.folder;
  testsupport::copySuiteLayout(SUITE_LAYOUT_DIR, home.path() + "/suite");
  ASSERT_TRUE(fs::exists(folder + "/crash_uploader")) << "no uploader laid out beside " << p.name;
  // The copy may be a hard link into the build's layout: replaced, not written through.
  fs::remove(folder + "/" + p.config);
  std::ofstream(folder + "/" + p.config) << kbusd_test::clientConfigXml(p.clientId);

  ::unsetenv("DISPLAY");
  ::setenv("FOLIO_CRASH_REPORT_BASE", service.url("").c_str(), 1);
  struct rlimit noCore = {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  testsupport::ChildProcess program;
  ASSERT_TRUE(program.start(folder + "/" + p.name, {}, home.path() + "/" + p.name + ".out"));
  // Logged in: the program has put its own crash handler back over the bus library's.
  const std::string loggedIn = std::string(" : ") + p.clientId + ")";
  ASSERT_TRUE(testsupport::waitUntil([&] { return broker.logText().find(loggedIn) != std::string::npos; }, 30000))
      << program.output();

  program.signal(SIGSEGV);
  // The crashing program waits for its uploader (at most 60 s).
  EXPECT_EQ(program.waitExit(70000), 128 + SIGSEGV) << program.output();

  std::vector<std::string> dumps;
  const std::regex dumpName(std::string(p.name) + R"(_\d{8}_\d{6}\.dmp)");
  for (const auto& entry : fs::directory_iterator(folder))
    if (std::regex_match(entry.path().filename().string(), dumpName)) dumps.push_back(entry.path().filename());
  ASSERT_EQ(dumps.size(), 1u) << program.output();
  const std::string dump = testsupport::readFile(folder + "/" + dumps[0]);
  EXPECT_NE(dump.find("SIGSEGV"), std::string::npos);

  ASSERT_EQ(service.request_count(), 1u) << program.output();
  const testhttp::Request request = service.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target.rfind("/api/8/minidump/", 0), 0u) << request.target;
  const auto parts = testhttp::parse_multipart(request);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1].filename, dumps[0]);
  EXPECT_EQ(parts[1].data, dump);
}

INSTANTIATE_TEST_SUITE_P(LaidOutPrograms, CrashUpload,
                         ::testing::Values(Program{"classbar", "classbar/bin", "config/config.xml", "toolbar"},
                                           Program{"folioboard", "folioboard/bin", "config/folio_config.xml",
                                                   "folioboard"},
                                           Program{"overlayboard", "overlayboard", "config/config.xml",
                                                   "overlayboard"},
                                           Program{"spotlight", "classbar/bin", "config/config2.xml", "spotlight"}),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace
