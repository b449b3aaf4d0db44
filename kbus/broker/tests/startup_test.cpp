// Start-up: configuration, port publication, single instance and exit codes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "kbus/broker/broker_config.h"
#include "testsupport/broker_fixture.h"
#include "kbus/client/text_helpers.h"

namespace kbusd_test {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class KbusdStartupTest : public BrokerTest {};

TEST_F(KbusdStartupTest, PublishesTheDynamicPortInBothRegistryKeysAndTheIniFile) {
  EXPECT_GT(port(), 0);
  EXPECT_EQ(publishedRegistryPort(kRegistryPath1), port());
  EXPECT_EQ(publishedRegistryPort(kRegistryPath2), port());
  EXPECT_EQ(KBUS::readIniInt(home.iniFile(kIniFolder), "mq", "mq_listen_port", -1), port());
  RawClient client;
  EXPECT_TRUE(client.login(port(), "first"));
}

TEST_F(KbusdStartupTest, ListensOnLoopbackOnly) {
  // Any address of this machine other than 127.0.0.1 is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port()));
  addr.sin_addr.s_addr = inet_addr("127.0.0.2");
  EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

TEST_F(KbusdStartupTest, SecondInstanceExitsWithZero) {
  BrokerProcess second(home.path() + "/bin2");
  second.writeConfig(brokerConfigXml(BrokerOptions()).c_str());
  ASSERT_TRUE(second.spawn());
  EXPECT_EQ(second.waitExit(), 0);
  EXPECT_NE(second.logText().find("消息服务器已经启动过了，无需再次启动"), std::string::npos);
  RawClient client;
  EXPECT_TRUE(client.login(port(), "still-served"));  // the first one still runs
}

TEST(KbusdStartupExitTest, ExitCodes) {
  TempHome home;
  // A port that is taken for the fixed-port case.
  int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t len = sizeof addr;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&addr), &len);
  BrokerOptions busy;
  busy.fixedPort = true;
  busy.port = ntohs(addr.sin_port);
  BrokerOptions incomplete;
  incomplete.logPrint = 8;

  struct Case {
    const char* name;
    bool writeFile;
    std::string config;
    int exitCode;
  };
  std::string noReport = brokerConfigXml(incomplete);
  noReport.replace(noReport.find("<report>0</report>"), 18, "");
  std::string badPrint = brokerConfigXml(incomplete);
  badPrint.replace(badPrint.find("<print>8</print>"), 16, "<print>8a</print>");
  const std::vector<Case> cases = {
      {"no configuration file", false, "", 9},
      {"missing log/report", true, noReport, 10},
      {"log/print not a number", true, badPrint, 10},
      {"root element around the settings", true, "<root>" + brokerConfigXml(incomplete) + "</root>", 10},
      {"not XML", true, "<acceptor><port>1", 10},
      {"fixed port in use", true, brokerConfigXml(busy), 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrokerProcess broker(home.path() + "/run" + std::to_string(n++));
    broker.writeConfig(c.writeFile ? c.config.c_str() : nullptr);
    ASSERT_TRUE(broker.spawn());
    EXPECT_EQ(broker.waitExit(), c.exitCode) << broker.logText();
  }
  // Nothing was published by the runs that failed.
  EXPECT_EQ(publishedRegistryPort(kRegistryPath1), -1);
  ::close(taken);
}

TEST(KbusdBrokerConfigTest, ReadsValuesWithSpacesAroundThem) {
  TempHome home;
  const std::string file = home.path() + "/config.xml";
  std::ofstream(file) << "<acceptor><port> 4321 </port><use> 1 </use></acceptor>"
                         "<port><ini> dir </ini></port>"
                         "<login><username> u </username><password>p w</password></login>"
                         "<mutex><name>m</name></mutex>"
                         "<registry><path1>HKEY_CURRENT_USER\\a</path1><path2>b</path2></registry>"
                         "<log><print> 32 </print><report>1</report></log>";
  kbusd::BrokerConfigModel model;
  ASSERT_EQ(kbusd::readBrokerConfig(file, model), 0);
  EXPECT_EQ(model.acceptorPort, 4321);
  EXPECT_TRUE(model.acceptorUse);
  EXPECT_EQ(model.portIniFolder, "dir");
  EXPECT_EQ(model.loginUsername, "u");
  EXPECT_EQ(model.loginPassword, "p w");
  EXPECT_EQ(model.logPrint, 32);
  EXPECT_EQ(model.sendQueueLimit, 10000u);  // optional limits keep their defaults
  EXPECT_EQ(model.retainedLimit, 1000u);
}

TEST(KbusdBrokerConfigTest, ShippedDefaultConfigurationIsValid) {
  kbusd::BrokerConfigModel model;
  ASSERT_EQ(kbusd::readBrokerConfig(KBUSD_DEFAULT_CONFIG, model), 0);
  EXPECT_FALSE(model.loginUsername.empty());
}

TEST(KbusdIniWriterTest, SetsTheKeyAndKeepsTheRest) {
  TempHome home;
  const std::string file = home.path() + "/vzt.ini";
  std::ofstream(file) << "[other]\nmq_listen_port=1\n\n[MQ]\nkeep=yes\nMQ_LISTEN_PORT=2\n[tail]\nx=1\n";
  ASSERT_TRUE(kbusd::writeIniString(file, "mq", "mq_listen_port", 5555));
  EXPECT_EQ(KBUS::readIniInt(file, "mq", "mq_listen_port", -1), 5555);
  EXPECT_EQ(KBUS::readIniInt(file, "other", "mq_listen_port", -1), 1);
  EXPECT_EQ(KBUS::readIniInt(file, "tail", "x", -1), 1);
  EXPECT_NE(readFile(file).find("keep=yes"), std::string::npos);

  const std::string fresh = home.path() + "/new.ini";
  ASSERT_TRUE(kbusd::writeIniString(fresh, "mq", "mq_listen_port", 7));
  EXPECT_EQ(KBUS::readIniInt(fresh, "mq", "mq_listen_port", -1), 7);
  EXPECT_FALSE(kbusd::writeIniString(home.path() + "/missing/dir/x.ini", "mq", "k", 1));
}

}  // namespace
}  // namespace kbusd_test
