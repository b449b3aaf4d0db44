#pragma once
// Thread-safe queue of reference-counted items with four priorities (0 is taken
// first) and a byte budget: when the queued bytes reach the budget, pushes are refused
// until the queue has drained below half of it.
#include <deque>
#include <utility>

#include "common/cm_thread.h"

class ICmQueueItem : public CReferenceControl {
 public:
  virtual int priority() const = 0;  // 0 to 3
  virtual int byteSize() const = 0;
};

class CCmPriorityQueue {
 public:
  static constexpr int kLevels = 4;
  static constexpr int kBadArgument = -4;
  static constexpr int kNotAccepting = -18;

  CCmPriorityQueue() = default;
  ~CCmPriorityQueue();
  CCmPriorityQueue(const CCmPriorityQueue&) = delete;
  CCmPriorityQueue& operator=(const CCmPriorityQueue&) = delete;

  // 0; -4 for a null item or a bad priority; -18 when not accepting. The queue takes
  // a reference.
  int pushBack(ICmQueueItem* item);
  int pushFront(ICmQueueItem* item);
  // The next item with its reference, or null.
  ICmQueueItem* pop();
  void setLimit(int bytes);  // 0: no budget
  bool isAccepting();
  int count();
  int totalBytes();
  bool isEmpty();
  void clear();

 private:
  int push(ICmQueueItem* item, bool front);
  void release_all();

  CCmMutex m_mutex;
  // Each item with the size it had when queued.
  std::deque<std::pair<ICmQueueItem*, int>> m_lists[kLevels];
  int m_counts[kLevels] = {};
  int m_bytes[kLevels] = {};
  int m_total_bytes = 0;
  int m_limit = 0;
  bool m_accepting = true;
};
