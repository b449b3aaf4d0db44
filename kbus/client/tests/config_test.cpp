#include "kbus/client/config_model.h"
#include "kbus/client/error_codes.h"
#include "test_env.h"

#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <sys/stat.h>

using KBUS::ConfigModelService;

namespace {

int parseText(const std::string& xml, KBUS::ConfigModel* out = nullptr) {
  const std::string path = kbustest::writeFile("parse.xml", xml);
  ConfigModelService service(path);
  int r = service.parse();
  if (out) *out = service.model();
  return r;
}

std::string replace(std::string s, const std::string& from, const std::string& to) {
  s.replace(s.find(from), from.size(), to);
  return s;
}

TEST(Config, ReadsEveryValue) {
  KBUS::ConfigModel m;
  ASSERT_EQ(parseText(kbustest::configXml("2", "client-1", "-3", "65536"), &m), 0);
  EXPECT_EQ(m.sdkName, "kbus");
  EXPECT_EQ(m.sdkVersion, "1.0");  // blanks trimmed
  EXPECT_EQ(m.serverAddr, "127.0.0.1");
  EXPECT_EQ(m.serverPort, 0);  // 65536 kept in 16 bits
  EXPECT_EQ(m.portIniFolder, "FolioTest");
  EXPECT_EQ(m.loginName, "user");
  EXPECT_EQ(m.loginPassword, "secret");
  EXPECT_EQ(m.clientId, "client-1");
  EXPECT_EQ(m.appExitMode, 2);
  EXPECT_EQ(m.keepAliveInterval, 5);  // -3 becomes 5
  EXPECT_EQ(m.logPrintLevel, 8);
  EXPECT_EQ(m.registryPath1, kbustest::kRegistryPath1);
}

TEST(Config, RejectsMissingOrMalformedValues) {
  const std::string good = kbustest::configXml();
  const struct {
    const char* name;
    std::string xml;
  } cases[] = {
      {"blank client id", kbustest::configXml("1", " ")},
      {"port not a number", kbustest::configXml("1", "c", "5", "abc")},
      {"empty keep-alive", kbustest::configXml("1", "c", "")},
      {"sdk inside another root", "<root>" + good.substr(good.find("<sdk>")) + "</root>"},
      {"missing login", good.substr(0, good.find("<login>")) + good.substr(good.find("</login>") + 8)},
      {"empty registry path", replace(good, kbustest::kRegistryPath2, "  ")},
      {"not xml", "<sdk><name>x</sdk"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseText(c.xml), KBUS::KBUS_ERR_CONFIG_FORMAT) << c.name;
}

TEST(Config, MissingFileAndRepeatedParse) {
  ConfigModelService missing(kbustest::root() + "/none.xml");
  EXPECT_EQ(missing.parse(), KBUS::KBUS_ERR_CONFIG_MISSING);
  ConfigModelService service(kbustest::writeFile("twice.xml", kbustest::configXml()));
  EXPECT_EQ(service.parse(), 0);
  std::remove((kbustest::root() + "/twice.xml").c_str());
  EXPECT_EQ(service.parse(), 0);  // parsed before: not read again
}

TEST(Config, AppExitModeIsOptional) {
  KBUS::ConfigModel m;
  ASSERT_EQ(parseText(kbustest::configXml(""), &m), 0);
  EXPECT_EQ(m.appExitMode, 0);
  ASSERT_EQ(parseText(kbustest::configXml("x"), &m), 0);
  EXPECT_EQ(m.appExitMode, 0);
}

class PortLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    kbustest::root();
    config.configFilePath = "test.xml";
    config.registryPath1 = "HKEY_CURRENT_USER\\Software\\PortLookup\\A";
    config.registryPath2 = "HKEY_LOCAL_MACHINE\\Software\\PortLookup\\B";
    config.portIniFolder = "PortLookupIni";
    for (auto [root, sub] : {std::pair{platform::RootKey::CurrentUser, "Software\\PortLookup\\A"},
                             std::pair{platform::RootKey::LocalMachine, "Software\\PortLookup\\B"}}) {
      if (auto key = platform::RegistryKey::open(root, sub, false)) key->delete_value("mq_listen_port");
    }
    std::remove(KBUS::portIniPath(config).c_str());
  }
  void setValue(platform::RootKey root, const char* sub, uint32_t v) {
    platform::RegistryKey::open(root, sub, true)->set_dword("mq_listen_port", v);
  }
  KBUS::ConfigModel config;
};

TEST_F(PortLookup, SecondRegistryPathAndLowSixteenBits) {
  setValue(platform::RootKey::LocalMachine, "Software\\PortLookup\\B", 70000);
  EXPECT_EQ(KBUS::getBrokerPort(config), 4464);
  // The first key was opened, and so created.
  EXPECT_NE(platform::RegistryKey::open(platform::RootKey::CurrentUser, "Software\\PortLookup\\A", false), nullptr);
  setValue(platform::RootKey::CurrentUser, "Software\\PortLookup\\A", 5000);
  EXPECT_EQ(KBUS::getBrokerPort(config), 5000);
}

TEST_F(PortLookup, IniFileAfterTheRegistry) {
  EXPECT_EQ(KBUS::getBrokerPort(config), -1);  // nothing published
  const std::string dir = kbustest::root() + "/PortLookupIni";
  ::mkdir(dir.c_str(), 0755);
  std::ofstream(dir + "/vzt.ini") << "[mq]\nother=1\n";
  EXPECT_EQ(KBUS::getBrokerPort(config), -1);  // file without the key
  std::ofstream(dir + "/vzt.ini") << "[mq]\nmq_listen_port=6100\n";
  EXPECT_EQ(KBUS::getBrokerPort(config), 6100);
}

}  // namespace
