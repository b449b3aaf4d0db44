// The library's C interface as a host meets it: loaded with dlopen, offscreen.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "slidehud/slidehud_loader.h"
#include "slidehud/tests/qt_test_support.h"

namespace {

class CInterface : public slidehud_test::QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    ASSERT_TRUE(temp_.isValid());
    setenv("TMPDIR", temp_.path().toUtf8().constData(), 1);
    library_ = dlopen(SLIDEHUD_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    ASSERT_TRUE(slidehud::resolveOverlayApi(library_, api_));
  }
  // Every export but init and exec, in an order a careless host might use.
  void callEverything() {
    api_.showAllWindows();
    api_.hideAllWindows();
    api_.deleteAllWindows();
    api_.showAllWindows();
    api_.hideAllWindows();
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(api_.getWindowHWND(i), 0u) << i;
    slidehud_test::spin(20);
  }

  QTemporaryDir temp_;
  void* library_ = nullptr;
  slidehud::OverlayApi api_;
};

TEST_F(CInterface, OnlyTheEightFunctionsAreExported) {
  EXPECT_EQ(dlsym(library_, "_ZN8slidehud12MainProgress4initEi"), nullptr);
  EXPECT_EQ(dlsym(library_, "_ZN10OverlayLog8instanceEv"), nullptr);
}

TEST_F(CInterface, EveryCallIsSafeBeforeInitWithoutAPortFileAndAfterUninit) {
  callEverything();
  api_.createWindows(0);
  EXPECT_EQ(api_.getWindowHWND(0), 0u);
  api_.uninit();
  EXPECT_EQ(api_.exec(), -1);

  api_.init(31);  // no port file: no link
  callEverything();
  api_.createWindows(12345);  // not a window: no parent
  for (unsigned i = 0; i < 4; ++i) EXPECT_NE(api_.getWindowHWND(i), 0u) << i;
  EXPECT_EQ(api_.getWindowHWND(4), 0u);
  const uintptr_t strip = api_.getWindowHWND(2);
  api_.createWindows(12345);  // again: the same windows
  EXPECT_EQ(api_.getWindowHWND(2), strip);
  api_.showAllWindows();
  api_.hideAllWindows();
  slidehud_test::spin(20);
  api_.deleteAllWindows();
  slidehud_test::spin(20);
  EXPECT_EQ(api_.getWindowHWND(0), 0u);  // destroyed windows are not handed out
  callEverything();
  api_.createWindows(0);
  EXPECT_NE(api_.getWindowHWND(3), 0u);
  api_.uninit();
  EXPECT_EQ(api_.getWindowHWND(3), 0u);
  callEverything();
  api_.uninit();

  // the log tells what was refused
  std::string log;
  for (const auto& e : std::filesystem::directory_iterator(temp_.path().toStdString() + "/PPTAddin/slidehud")) {
    std::ifstream in(e.path());
    log += std::string(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_NE(log.find("[ppt-slidehud-error],Open file fail"), std::string::npos) << log;
  EXPECT_NE(log.find("[ppt-slidehud-error],hideAllWindows: no windows to hide,"), std::string::npos) << log;
}

}  // namespace
