#include "common/cm_thread.h"

#include <chrono>
#include <cstdio>

#include "platform/process_info.h"
#include "platform/thread.h"

void cm_assert_failed(const char* expression_text) {
  std::printf("%s\n", expression_text);
  std::fflush(stdout);
}

bool CCmSecurityAttributes::init() { return true; }

// ---- CCmEvent ---------------------------------------------------------------

struct CCmEvent::State {
  std::mutex mutex;
  std::condition_variable cv;
  bool signalled = false;
};

CCmEvent::CCmEvent() = default;

CCmEvent::~CCmEvent() { m_event_handle.reset(); }

bool CCmEvent::create() {
  CM_ASSERT(!m_event_handle);
  if (m_event_handle) return true;
  CCmSecurityAttributes attributes;
  if (!attributes.init()) CM_ASSERT(false);
  m_event_handle.reset(new State);
  return m_event_handle != nullptr;
}

void CCmEvent::set() {
  CM_ASSERT(m_event_handle);
  if (!m_event_handle) return;
  std::lock_guard<std::mutex> lock(m_event_handle->mutex);
  m_event_handle->signalled = true;
  m_event_handle->cv.notify_all();
}

void CCmEvent::reset() {
  CM_ASSERT(m_event_handle);
  if (!m_event_handle) return;
  std::lock_guard<std::mutex> lock(m_event_handle->mutex);
  m_event_handle->signalled = false;
}

bool CCmEvent::wait(uint32_t ms) {
  CM_ASSERT(m_event_handle);
  if (!m_event_handle) return false;
  State& s = *m_event_handle;
  std::unique_lock<std::mutex> lock(s.mutex);
  if (ms == CM_INFINITE) {
    s.cv.wait(lock, [&] { return s.signalled; });
    return true;
  }
  return s.cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return s.signalled; });
}

// ---- CCmThread --------------------------------------------------------------

CCmThread::CCmThread() {
  bool ret = m_exit_event.create();
  CM_ASSERT(ret);
  ret = m_start_event.create();
  CM_ASSERT(ret);
}

CCmThread::~CCmThread() {
  if (is_self_thread()) {
    cm_assert_failed("!is_self_thread()");
  } else if (m_thread_handle.load() != 0) {
    stop_worker();
  }
  // A self-owned worker deletes its object from on_exit(), on the worker itself:
  // that thread cannot be joined from here, so it is let go. Otherwise wait until
  // the last worker has left the object.
  if (m_thread.joinable()) {
    if (m_thread.get_id() == std::this_thread::get_id())
      m_thread.detach();
    else
      m_thread.join();
  }
}

bool CCmThread::is_self_thread() const {
  uint32_t id = m_thread_id.load();
  return id != 0 && id == platform::current_tid();
}

void CCmThread::join_previous_worker() {
  if (!m_thread.joinable()) return;
  if (m_thread.get_id() == std::this_thread::get_id())
    m_thread.detach();  // restarted from its own on_exit()
  else if (m_thread_handle.load() != 0)
    m_thread.detach();  // still running: a second worker is started regardless
  else
    m_thread.join();    // body done; wait until it has left on_exit()
}

bool CCmThread::create() {
  CM_ASSERT(m_thread_handle.load() == (THREAD_HANDLE)NULL);
  join_previous_worker();
  m_stop = false;
  m_exit_event.reset();
  m_start_event.reset();
  {
    std::lock_guard<std::mutex> lock(m_gate_mutex);
    m_gate_state = 0;
  }
  try {
    m_thread = platform::start_thread(&CCmThread::thread_start, this);
  } catch (const std::system_error&) {
    cm_assert_failed("m_thread_handle");
    return false;
  }
  std::unique_lock<std::mutex> lock(m_gate_mutex);
  m_gate_cv.wait(lock, [this] { return m_gate_state >= 1; });
  m_thread_handle = static_cast<THREAD_HANDLE>(m_thread.native_handle());
  CM_ASSERT(m_thread_handle.load());
  CM_ASSERT(m_thread_id.load() != 0);
  m_gate_state = 2;
  m_gate_cv.notify_all();
  return true;
}

void CCmThread::thread_start(CCmThread* self) {
  CM_ASSERT(self);
  if (!self) return;
  {
    std::unique_lock<std::mutex> lock(self->m_gate_mutex);
    self->m_thread_id = platform::current_tid();
    self->m_gate_state = 1;
    self->m_gate_cv.notify_all();
    self->m_gate_cv.wait(lock, [self] { return self->m_gate_state == 2; });
  }
  self->m_start_event.set();
  self->threadProc();
  self->m_thread_handle = 0;
  self->m_thread_id = 0;
  self->m_exit_event.set();
  self->on_exit();
}

bool CCmThread::stop_worker() {
  m_stop = true;
  bool result = m_exit_event.wait(CM_INFINITE);
  if (!result) {
    // No exit event to wait on: the worker cannot be ended from outside here; it is
    // let go and the stop reported as failed.
    cm_assert_failed("false");
    if (m_thread.joinable()) m_thread.detach();
  } else if (m_thread.joinable()) {
    m_thread.join();
  }
  m_thread_handle = 0;
  return result;
}

bool CCmThread::stop() {
  if (is_self_thread()) {
    cm_assert_failed("!is_self_thread()");
    return false;
  }
  if (m_thread_handle.load() == 0) {
    // Body already returned; make sure the worker has also left on_exit().
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    return true;
  }
  return stop_worker();
}

bool CCmThread::wait_started(uint32_t ms) { return m_start_event.wait(ms); }

// ---- locks ------------------------------------------------------------------

int CCmMutex::lock() {
  m_cs.lock();
  return 0;
}

int CCmMutex::try_lock() { return m_cs.try_lock() ? 1 : 0; }

int CCmMutex::unlock() {
  m_cs.unlock();
  return 0;
}

T120_Lock::T120_Lock(CmCriticalSection* cs) : m_cs(cs) {
  if (m_cs) m_cs->lock();
}

T120_Lock::~T120_Lock() {
  if (m_cs) m_cs->unlock();
}

// ---- CReferenceControl ------------------------------------------------------

CReferenceControl::CReferenceControl() : m_lock(new std::mutex) {}

CReferenceControl::~CReferenceControl() = default;

void CReferenceControl::AddRef() {
  std::lock_guard<std::mutex> lock(*m_lock);
  ++m_count;
}

void CReferenceControl::Release() {
  int32_t before;
  {
    std::lock_guard<std::mutex> lock(*m_lock);
    before = m_count--;
  }
  if (before == 1) {
    m_lock.reset();
    Destroy();
  }
}

void CReferenceControl::Destroy() { delete this; }
