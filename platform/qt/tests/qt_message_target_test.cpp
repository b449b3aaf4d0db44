// QtMessageTarget: sends from other threads wait for the handler on the receiver's
// thread and get its result; closing releases them with 0.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/qt/dpi_awareness.h"
#include "platform/qt/qt_message_target.h"

namespace {

int argc = 1;
char name[] = "platform_qt_tests";
char* argv[] = {name, nullptr};

template <typename F>
bool pumpUntil(F done, int timeoutMs = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

TEST(QtMessageTarget, SendFromAnotherThreadGetsTheHandlersResultOnTheReceiversThread) {
  platform::make_dpi_aware();
  QCoreApplication app(argc, argv);
  QObject receiver;
  std::thread::id handledOn;
  platform::QtMessageTarget target(&receiver, [&](uint32_t msg, platform::WParam w, platform::LParam l) {
    handledOn = std::this_thread::get_id();
    return static_cast<platform::LResult>(msg + w + l);
  });
  EXPECT_EQ(target.send(1000, 20, 3), 1023);  // own thread: direct
  auto result = std::async(std::launch::async, [&] { return target.send(1100, 2, 1); });
  ASSERT_TRUE(pumpUntil([&] {
    return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
  }));
  EXPECT_EQ(result.get(), 1103);
  EXPECT_EQ(handledOn, std::this_thread::get_id());

  std::atomic<int> posted{0};
  platform::QtMessageTarget counting(&receiver, [&](uint32_t, platform::WParam w, platform::LParam) {
    posted += static_cast<int>(w);
    return 0;
  });
  counting.post(1, 5, 0);
  EXPECT_EQ(posted.load(), 0);  // queued, not called
  ASSERT_TRUE(pumpUntil([&] { return posted.load() == 5; }));
}

TEST(QtMessageTarget, ClosingReleasesWaitingSendersAndLaterSendsReturnAtOnce) {
  platform::make_dpi_aware();
  QCoreApplication app(argc, argv);
  QObject receiver;
  std::atomic<int> handled{0};
  platform::QtMessageTarget target(&receiver, [&](uint32_t, platform::WParam, platform::LParam) {
    ++handled;
    return 5;
  });
  // The receiver's thread is busy (this test does not process events): the sender waits.
  auto waiting = std::async(std::launch::async, [&] { return target.send(1, 0, 0); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  const auto closedAt = std::chrono::steady_clock::now();
  std::thread closer([&] { target.close(); });
  closer.join();
  ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - closedAt, std::chrono::milliseconds(100));

  auto later = std::async(std::launch::async, [&] { return target.send(1, 0, 0); });
  ASSERT_EQ(later.wait_for(std::chrono::milliseconds(100)), std::future_status::ready);
  EXPECT_EQ(later.get(), 0);
  EXPECT_EQ(target.send(1, 0, 0), 0);
  target.post(1, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(handled.load(), 0);  // the queued send of the released sender never runs
}

}  // namespace
