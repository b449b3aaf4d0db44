#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "common/cm_thread.h"

namespace {

// Counts finished self-owned workers and lets the test wait for all of them.
struct Finished {
  std::mutex mutex;
  std::condition_variable cv;
  int count = 0;
  void add() {
    std::lock_guard<std::mutex> lock(mutex);
    ++count;
    cv.notify_all();
  }
  bool wait_for(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(60), [&] { return count >= n; });
  }
};

class SelfDeletingWorker : public CCmThread {
 public:
  explicit SelfDeletingWorker(Finished& done) : done_(done) {}
  ~SelfDeletingWorker() override { done_.add(); }

 protected:
  int threadProc() override {
    value_ = static_cast<int>(get_thread_id() != 0);
    return 0;
  }
  int on_exit() override {
    delete this;
    return 0;
  }

 private:
  Finished& done_;
  int value_ = 0;
};

TEST(CmThread, ThousandsOfSelfDeletingWorkersFinishCleanly) {
  Finished done;
  const int kWorkers = 2000;
  for (int i = 0; i < kWorkers; ++i) {
    auto* worker = new SelfDeletingWorker(done);
    ASSERT_TRUE(worker->create());
    // `worker` may be gone by now: it is never touched again.
  }
  EXPECT_TRUE(done.wait_for(kWorkers));
}

class LoopingWorker : public CCmThread {
 public:
  ~LoopingWorker() override { stop(); }
  std::atomic<int> rounds{0};
  std::atomic<int> exits{0};

 protected:
  int threadProc() override {
    while (!m_stop) {
      ++rounds;
      std::this_thread::yield();
    }
    return 0;
  }
  int on_exit() override {
    ++exits;
    return 0;
  }
};

TEST(CmThread, StopEndsLoopingBodyAndWaitsForExitHook) {
  LoopingWorker worker;
  ASSERT_TRUE(worker.create());
  ASSERT_TRUE(worker.wait_started(CM_INFINITE));
  EXPECT_NE(worker.get_handle(), 0u);
  EXPECT_NE(worker.get_thread_id(), 0u);
  EXPECT_TRUE(worker.stop());
  EXPECT_EQ(worker.exits.load(), 1);  // the worker has left the object
  EXPECT_EQ(worker.get_handle(), 0u);
  EXPECT_EQ(worker.get_thread_id(), 0u);
  // A finished worker: stop returns at once, and the start event stays signalled.
  EXPECT_TRUE(worker.stop());
  EXPECT_TRUE(worker.wait_started(0));
}

class OneShot : public CCmThread {
 public:
  ~OneShot() override { stop(); }
  std::atomic<int> runs{0};

 protected:
  int threadProc() override {
    ++runs;
    return 0;
  }
};

TEST(CmThread, FinishedWorkerCanBeStartedAgain) {
  OneShot worker;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(worker.create());
    EXPECT_TRUE(worker.wait_started(CM_INFINITE));
    EXPECT_TRUE(worker.stop());
    EXPECT_EQ(worker.runs.load(), i);
  }
}

TEST(CmThread, OwnersStopAndDestroyShortWorkersRightAway) {
  // The body often ends while the owner is stopping or destroying: no race either way.
  for (int i = 0; i < 500; ++i) {
    OneShot stopped;
    ASSERT_TRUE(stopped.create());
    EXPECT_TRUE(stopped.stop());
    auto* destroyed = new OneShot;
    ASSERT_TRUE(destroyed->create());
    delete destroyed;
  }
}

class SelfStopper : public CCmThread {
 public:
  ~SelfStopper() override { stop(); }
  std::atomic<int> stop_result{-1};
  std::atomic<bool> kept_running{false};

 protected:
  int threadProc() override {
    stop_result = stop() ? 1 : 0;
    kept_running = true;
    return 0;
  }
};

TEST(CmThread, StopFromInsideTheBodyIsRefused) {
  testing::internal::CaptureStdout();
  {
    SelfStopper worker;
    ASSERT_TRUE(worker.create());
    ASSERT_TRUE(worker.stop());
    EXPECT_EQ(worker.stop_result.load(), 0);
    EXPECT_TRUE(worker.kept_running.load());
  }
  EXPECT_NE(testing::internal::GetCapturedStdout().find("!is_self_thread()\n"), std::string::npos);
}

TEST(CmThread, ManySelfStoppersUnderLoad) {
  Finished done;
  struct Worker : CCmThread {
    explicit Worker(Finished& d) : d_(d) {}
    int threadProc() override { return stop() ? 1 : 0; }
    int on_exit() override {
      Finished& d = d_;
      delete this;
      d.add();
      return 0;
    }
    Finished& d_;
  };
  testing::internal::CaptureStdout();
  for (int i = 0; i < 500; ++i) ASSERT_TRUE((new Worker(done))->create());
  EXPECT_TRUE(done.wait_for(500));
  testing::internal::GetCapturedStdout();
}

TEST(CmEvent, ManualResetAndSecondCreate) {
  CCmEvent event;
  ASSERT_TRUE(event.create());
  EXPECT_FALSE(event.wait(0));
  event.set();
  EXPECT_TRUE(event.wait(0));
  EXPECT_TRUE(event.wait(10));  // manual reset: stays signalled
  event.reset();
  EXPECT_FALSE(event.wait(1));

  testing::internal::CaptureStdout();
  EXPECT_TRUE(event.create());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "!m_event_handle\n");
}

TEST(CmEvent, MissingEventFailsAtOnce) {
  CCmEvent event;
  testing::internal::CaptureStdout();
  event.set();
  EXPECT_FALSE(event.wait(CM_INFINITE));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "m_event_handle\nm_event_handle\n");
}

TEST(CmEvent, WakesWaiterOnAnotherThread) {
  CCmEvent event;
  ASSERT_TRUE(event.create());
  std::thread setter([&] { event.set(); });
  EXPECT_TRUE(event.wait(CM_INFINITE));
  setter.join();
}

class Counted : public CReferenceControl {
 public:
  explicit Counted(std::atomic<int>& destroyed) : destroyed_(destroyed) {}
  ~Counted() override { ++destroyed_; }

 private:
  std::atomic<int>& destroyed_;
};

TEST(CReferenceControl, ConcurrentPairsNeverDestroyHeldObject) {
  std::atomic<int> destroyed{0};
  auto* object = new Counted(destroyed);
  object->AddRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        object->AddRef();
        object->Release();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(destroyed.load(), 0);
  object->Release();
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(CReferenceControl, ReleaseWithoutReferenceDestroysNothing) {
  std::atomic<int> destroyed{0};
  auto* object = new Counted(destroyed);
  object->Release();  // count 0 -> -1
  EXPECT_EQ(destroyed.load(), 0);
  object->AddRef();   // -1 -> 0
  object->AddRef();   // 0 -> 1
  object->Release();
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(CmLocks, GuardSerialisesAndTryLockSeesHolder) {
  CCmMutex mutex;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        T120_Lock lock(mutex);
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);

  EXPECT_EQ(mutex.lock(), 0);
  EXPECT_NE(mutex.try_lock(), 0);  // recursive for its owner
  mutex.unlock();
  std::thread other([&] { EXPECT_EQ(mutex.try_lock(), 0); });
  other.join();
  EXPECT_EQ(mutex.unlock(), 0);
}

}  // namespace
