#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/cm_queue.h"

namespace {

class Item : public ICmQueueItem {
 public:
  Item(int priority, int size, std::atomic<int>* destroyed = nullptr)
      : priority_(priority), size_(size), destroyed_(destroyed) {}
  ~Item() override {
    if (destroyed_) ++*destroyed_;
  }
  int priority() const override { return priority_; }
  int byteSize() const override { return size_; }
  void resize(int size) { size_ = size; }

 private:
  int priority_;
  std::atomic<int> size_;
  std::atomic<int>* destroyed_;
};

// Takes the creator's reference; the queue adds its own.
Item* make(int priority, int size, std::atomic<int>* destroyed = nullptr) {
  Item* item = new Item(priority, size, destroyed);
  item->AddRef();
  return item;
}

TEST(CmPriorityQueue, ByteBudgetClosesAndReopensAtHalf) {
  CCmPriorityQueue queue;
  queue.setLimit(100);
  Item* big = make(1, 60);
  Item* small = make(1, 40);
  Item* refused = make(1, 1);
  EXPECT_EQ(queue.pushBack(big), 0);
  EXPECT_TRUE(queue.isAccepting());
  EXPECT_EQ(queue.pushBack(small), 0);
  EXPECT_FALSE(queue.isAccepting());
  EXPECT_EQ(queue.pushBack(refused), CCmPriorityQueue::kNotAccepting);
  EXPECT_EQ(queue.totalBytes(), 100);

  ICmQueueItem* first = queue.pop();
  EXPECT_EQ(first, big);
  EXPECT_EQ(queue.totalBytes(), 40);
  EXPECT_TRUE(queue.isAccepting());  // 40 < 50
  first->Release();
  for (Item* i : {big, small, refused}) i->Release();
}

TEST(CmPriorityQueue, OrderByPriorityThenPosition) {
  CCmPriorityQueue queue;
  std::vector<Item*> items = {make(2, 1), make(0, 1), make(3, 1), make(1, 1), make(2, 1)};
  for (Item* i : items) ASSERT_EQ(queue.pushBack(i), 0);
  Item* front2 = make(2, 1);
  ASSERT_EQ(queue.pushFront(front2), 0);
  std::vector<ICmQueueItem*> expected = {items[1], items[3], front2, items[0], items[4], items[2]};
  for (ICmQueueItem* e : expected) {
    ICmQueueItem* got = queue.pop();
    EXPECT_EQ(got, e);
    if (got) got->Release();
  }
  EXPECT_EQ(queue.pop(), nullptr);
  for (Item* i : items) i->Release();
  front2->Release();
}

TEST(CmPriorityQueue, RejectsBadItemsWithoutTouchingTheirCount) {
  CCmPriorityQueue queue;
  std::atomic<int> destroyed{0};
  Item* bad = make(4, 1, &destroyed);
  EXPECT_EQ(queue.pushBack(bad), CCmPriorityQueue::kBadArgument);
  Item* negative = make(-1, 1, &destroyed);
  EXPECT_EQ(queue.pushFront(negative), CCmPriorityQueue::kBadArgument);
  EXPECT_EQ(queue.pushBack(nullptr), CCmPriorityQueue::kBadArgument);
  EXPECT_EQ(queue.count(), 0);
  bad->Release();
  negative->Release();
  EXPECT_EQ(destroyed.load(), 2);  // only the creators' references were held
}

TEST(CmPriorityQueue, CountsAgreeAndSizesCannotDrift) {
  CCmPriorityQueue queue;
  Item* zero = make(0, 0);
  ASSERT_EQ(queue.pushBack(zero), 0);
  EXPECT_EQ(queue.count(), 1);
  EXPECT_FALSE(queue.isEmpty());  // an item of size 0 is still an item

  Item* grows = make(1, 10);
  ASSERT_EQ(queue.pushBack(grows), 0);
  grows->resize(500);  // the item changes while queued
  EXPECT_EQ(queue.totalBytes(), 10);
  queue.pop()->Release();
  queue.pop()->Release();
  EXPECT_EQ(queue.totalBytes(), 0);
  EXPECT_TRUE(queue.isEmpty());
  zero->Release();
  grows->Release();
}

TEST(CmPriorityQueue, NoBudgetAlwaysAcceptsAndClearReleases) {
  std::atomic<int> destroyed{0};
  {
    CCmPriorityQueue queue;
    for (int i = 0; i < 100; ++i) {
      Item* item = make(i % 4, 1000000, &destroyed);
      ASSERT_EQ(queue.pushBack(item), 0);
      item->Release();  // the queue holds the only reference now
    }
    queue.setLimit(10);
    queue.clear();
    EXPECT_EQ(destroyed.load(), 100);
    EXPECT_TRUE(queue.isAccepting());
    EXPECT_EQ(queue.count(), 0);
    Item* left = make(0, 1, &destroyed);
    ASSERT_EQ(queue.pushBack(left), 0);
    left->Release();
  }
  EXPECT_EQ(destroyed.load(), 101);  // destruction releases what is queued
}

TEST(CmPriorityQueue, ConcurrentProducersAndConsumers) {
  CCmPriorityQueue queue;
  queue.setLimit(64);
  std::atomic<int> destroyed{0}, popped{0};
  const int kPerProducer = 2000;
  std::vector<std::thread> threads;
  for (int p = 0; p < 2; ++p)
    threads.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer;) {
        Item* item = make((i + p) % 4, 4, &destroyed);
        if (queue.pushBack(item) == 0) ++i;
        item->Release();
        std::this_thread::yield();
      }
    });
  for (int c = 0; c < 2; ++c)
    threads.emplace_back([&] {
      while (popped.load() < 2 * kPerProducer) {
        if (ICmQueueItem* item = queue.pop()) {
          ++popped;
          item->Release();
        } else {
          std::this_thread::yield();
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(queue.count(), 0);
  EXPECT_EQ(queue.totalBytes(), 0);
  EXPECT_GE(destroyed.load(), 2 * kPerProducer);
}

}  // namespace
