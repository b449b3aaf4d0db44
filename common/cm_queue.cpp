#include "common/cm_queue.h"

CCmPriorityQueue::~CCmPriorityQueue() {
  T120_Lock lock(m_mutex);
  release_all();
}

int CCmPriorityQueue::push(ICmQueueItem* item, bool front) {
  if (!item) return kBadArgument;
  int level = item->priority();
  if (level < 0 || level >= kLevels) return kBadArgument;
  T120_Lock lock(m_mutex);
  if (!m_accepting) return kNotAccepting;
  item->AddRef();
  int size = item->byteSize();
  if (front)
    m_lists[level].emplace_front(item, size);
  else
    m_lists[level].emplace_back(item, size);
  ++m_counts[level];
  m_bytes[level] += size;
  m_total_bytes += size;
  if (m_limit != 0 && m_total_bytes >= m_limit) m_accepting = false;
  return 0;
}

int CCmPriorityQueue::pushBack(ICmQueueItem* item) { return push(item, false); }
int CCmPriorityQueue::pushFront(ICmQueueItem* item) { return push(item, true); }

ICmQueueItem* CCmPriorityQueue::pop() {
  T120_Lock lock(m_mutex);
  for (int level = 0; level < kLevels; ++level) {
    if (m_lists[level].empty()) continue;
    auto entry = m_lists[level].front();
    m_lists[level].pop_front();
    --m_counts[level];
    m_bytes[level] -= entry.second;
    m_total_bytes -= entry.second;
    if (!m_accepting && (m_limit == 0 || m_total_bytes < m_limit / 2)) m_accepting = true;
    return entry.first;
  }
  return nullptr;
}

void CCmPriorityQueue::setLimit(int bytes) {
  T120_Lock lock(m_mutex);
  m_limit = bytes;
}

bool CCmPriorityQueue::isAccepting() {
  T120_Lock lock(m_mutex);
  return m_accepting;
}

int CCmPriorityQueue::count() {
  T120_Lock lock(m_mutex);
  int n = 0;
  for (int c : m_counts) n += c;
  return n;
}

int CCmPriorityQueue::totalBytes() {
  T120_Lock lock(m_mutex);
  return m_total_bytes;
}

bool CCmPriorityQueue::isEmpty() { return count() == 0; }

void CCmPriorityQueue::clear() {
  T120_Lock lock(m_mutex);
  release_all();
  m_accepting = true;
}

void CCmPriorityQueue::release_all() {
  for (int level = 0; level < kLevels; ++level) {
    for (auto& entry : m_lists[level]) entry.first->Release();
    m_lists[level].clear();
    m_counts[level] = 0;
    m_bytes[level] = 0;
  }
  m_total_bytes = 0;
}
