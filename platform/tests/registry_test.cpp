#include "platform/registry.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace platform;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/registry_XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("FOLIO_REGISTRY_DIR", dir_.c_str(), 1);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string dir_;
};

TEST_F(RegistryTest, CreateWriteReadBack) {
  EXPECT_EQ(RegistryKey::open(RootKey::CurrentUser, "Software\\Folio", false), nullptr);
  auto key = RegistryKey::open(RootKey::CurrentUser, "Software\\Folio", true);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->folder(), dir_ + "/HKEY_CURRENT_USER/Software/Folio");
  ASSERT_TRUE(key->set_dword("mq_listen_port", 50123));
  ASSERT_TRUE(key->set_string("Path", "C:\\x\\y\nsecond line"));

  auto again = RegistryKey::open(RootKey::CurrentUser, "software\\FOLIO", false);
  ASSERT_NE(again, nullptr);  // key names match case-insensitively
  uint32_t port = 0;
  EXPECT_TRUE(again->get_dword("MQ_LISTEN_PORT", port));
  EXPECT_EQ(port, 50123u);
  std::string path;
  EXPECT_TRUE(again->get_string("path", path));
  EXPECT_EQ(path, "C:\\x\\y\nsecond line");
  EXPECT_FALSE(again->get_string("mq_listen_port", path));  // wrong type
  EXPECT_FALSE(again->get_dword("missing", port));

  ASSERT_TRUE(again->set_dword("Mq_Listen_Port", 7));  // replaces, keeps one value
  EXPECT_EQ(again->value_names().size(), 2u);
  EXPECT_TRUE(key->get_dword("mq_listen_port", port));
  EXPECT_EQ(port, 7u);
  EXPECT_TRUE(key->delete_value("PATH"));
  EXPECT_FALSE(key->delete_value("PATH"));
  EXPECT_FALSE(key->set_string("a=b", "x"));
}

TEST_F(RegistryTest, ReadersNeverSeeHalfAFile) {
  auto key = RegistryKey::open(RootKey::LocalMachine, "S", true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->set_string("big", std::string(20000, 'x')));
  std::thread writer([&] {
    for (int i = 0; i < 200; ++i) key->set_string("big", std::string(20000 + i, 'a' + i % 26));
  });
  int bad = 0;
  for (int i = 0; i < 400; ++i) {
    std::string v;
    if (!key->get_string("big", v) || v.size() < 20000) ++bad;
  }
  writer.join();
  EXPECT_EQ(bad, 0);
  // No temporary files are left behind.
  int files = 0;
  DIR* d = opendir(key->folder().c_str());
  while (dirent* e = readdir(d)) files += e->d_name[0] != '.';
  closedir(d);
  EXPECT_EQ(files, 1);
}
