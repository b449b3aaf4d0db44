#include "kbus/client/bus_log.h"
#include "kbus/client/crash_filter.h"
#include "kbus/client/notifier.h"
#include "kbus/client/registry.h"
#include "kbus/client/text_helpers.h"
#include "platform/debug_sink.h"
#include "testsupport/comma_locale.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

TEST(TextHelpers, HexAndDecimal) {
  EXPECT_EQ(KBUS::toHexString(100, 4), "0064");
  EXPECT_EQ(KBUS::toHexString(62, 8), "0000003e");
  EXPECT_EQ(KBUS::toHexString(0x12345, 2), "12345");
  EXPECT_EQ(KBUS::hexToInt("0000003e"), 62);
  EXPECT_EQ(KBUS::hexToInt("FF"), 255);
  EXPECT_EQ(KBUS::hexToInt("zz"), 0);
  EXPECT_EQ(KBUS::toInt("1003"), 1003);
  EXPECT_EQ(KBUS::toInt("-7"), -7);
  for (const char* bad : {" 1", "1a", "", "-", "99999999999"}) {
    EXPECT_THROW(KBUS::toInt(bad), std::exception) << bad;
  }
}

// A host program may set a global C++ locale of its own: the library's texts keep
// the C locale's numbers.
TEST(TextHelpers, FormattingIgnoresTheHostsGlobalLocale) {
  std::string error;
  const std::string comma = testsupport::commaLocale(&error);
  ASSERT_FALSE(comma.empty()) << error;
  const std::locale before = std::locale::global(std::locale(comma));
  const std::string text = KBUS::kfmt("(%1% : %2%)", 12345, 0.5);
  std::locale::global(before);
  EXPECT_EQ(text, "(12345 : 0.5)");
}

TEST(TextHelpers, TrimOnlyBlanks) {
  std::string s = "  a b  ";
  KBUS::trim(s);
  EXPECT_EQ(s, "a b");
  s = "\ta\t";
  KBUS::trim(s);
  EXPECT_EQ(s, "\ta\t");
  s = "   ";
  KBUS::trim(s);
  EXPECT_EQ(s, "");
}

TEST(TextHelpers, ReadIniInt) {
  const std::string file = ::testing::TempDir() + "/kbus_ini_test.ini";
  std::ofstream(file) << "[other]\nmq_listen_port=1\n[mq]\n mq_listen_port = 4567 \n";
  EXPECT_EQ(KBUS::readIniInt(file, "mq", "mq_listen_port", -1), 4567);
  EXPECT_EQ(KBUS::readIniInt(file, "mq", "missing", -1), -1);
  EXPECT_EQ(KBUS::readIniInt(file + ".none", "mq", "mq_listen_port", -1), -1);
}

TEST(Registry, ParseRootKeyAndSubKey) {
  using platform::RootKey;
  EXPECT_EQ(KBUS::parseRootKey("HKEY_USERS\\x"), RootKey::Users);
  EXPECT_EQ(KBUS::parseRootKey("HKEY_CURRENT_USER\\Software\\x"), RootKey::CurrentUser);
  EXPECT_EQ(KBUS::parseRootKey("Software\\x"), RootKey::ClassesRoot);
  EXPECT_EQ(KBUS::registrySubKey("HKEY_CURRENT_USER\\Software\\x"), "Software\\x");
  EXPECT_EQ(KBUS::registrySubKey("bare"), "bare");
}

TEST(Notifier, CountsAndTimesOut) {
  KBUS::SemaphoreNotifier n;
  EXPECT_EQ(n.wait(10), KBUS::kWaitTimeout);
  for (int i = 0; i < 3; ++i) n.notify();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(n.wait(10), KBUS::kWaitSemaphore);
  EXPECT_EQ(n.wait(10), KBUS::kWaitTimeout);
  // No upper limit: every queued entry keeps its wake-up.
  for (int i = 0; i < 10001; ++i) ASSERT_TRUE(n.notify());
  EXPECT_EQ(n.count(), 10001);
  n.signal();
  EXPECT_EQ(n.wait(0), KBUS::kWaitEvent);
}

TEST(Notifier, WakesAWaitingThread) {
  KBUS::SemaphoreNotifier n;
  int result = 0;
  std::thread waiter([&] { result = n.wait(-1); });
  n.notify();
  waiter.join();
  EXPECT_EQ(result, KBUS::kWaitSemaphore);
}

TEST(BusLog, EchoesEveryLineAndFiltersByThreshold) {
  std::vector<std::string> echoed;
  platform::set_debug_sink([&](const std::string& s) { echoed.push_back(s); });
  KBUS::setBusLogTag("T>");
  KBUS::busLog(8, "x");
  KBUS::busLog(64, "y");
  platform::set_debug_sink({});
  ASSERT_EQ(echoed.size(), 2u);
  EXPECT_EQ(echoed[0], "T> x\r\n");
  EXPECT_FALSE(KBUS::configureBusLog(12));
}

}  // namespace

namespace {

TEST(CrashFilter, WritesANamedDumpIntoTheCurrentFolder) {
  const std::string dir = ::testing::TempDir() + "/kbus-crash-" + std::to_string(::getpid());
  ::mkdir(dir.c_str(), 0755);
  EXPECT_EXIT(
      {
        if (::chdir(dir.c_str()) != 0) std::_Exit(3);
        KBUS::installCrashHandler("kbuscrash");
        std::raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  bool found = false;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      // kbuscrash-YYYYMMDD-hhmmss.dmp
      if (name.rfind("kbuscrash-", 0) == 0 && name.size() == 10 + 8 + 1 + 6 + 4 && name.substr(name.size() - 4) == ".dmp")
        found = true;
    }
    ::closedir(d);
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(KBUS::crashDumpPrefix(), "");  // only the child installed it
}

}  // namespace
