#pragma once
// Concurrency building blocks of the common library: a worker-thread base class,
// a manual-reset event, critical sections with a scoped guard, an intrusive
// reference count, and the soft assertion they use to report broken expectations.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// Soft assertion: when the condition is false, the expression's text and a line
// feed go to standard output and execution continues on the same path.
void cm_assert_failed(const char* expression_text);
#define CM_ASSERT(expr)                          \
  do {                                           \
    if (!(expr)) cm_assert_failed(#expr);        \
  } while (0)

// Wait without a time limit.
constexpr uint32_t CM_INFINITE = 0xFFFFFFFFu;

// A critical section: recursive, so the owner may enter it again.
using CmCriticalSection = std::recursive_mutex;

// Security attributes of a shareable object (the null access list: everybody may use
// it). Nothing to prepare on this platform; init() succeeds.
class CCmSecurityAttributes {
 public:
  bool init();
};

// Manual-reset event, initially not signalled.
class CCmEvent {
 public:
  CCmEvent();
  ~CCmEvent();
  CCmEvent(const CCmEvent&) = delete;
  CCmEvent& operator=(const CCmEvent&) = delete;

  // Creates the event; a second call keeps the first event (and asserts).
  bool create();
  void set();
  void reset();
  // True when the event was signalled within `ms` milliseconds (CM_INFINITE: no limit).
  bool wait(uint32_t ms);

 private:
  struct State;
  std::unique_ptr<State> m_event_handle;
};

// Handle of a running worker; 0 when none runs.
using THREAD_HANDLE = unsigned long;

// Base of a class that owns one worker thread running threadProc().
//
// Two ownership patterns: a heap object whose on_exit() deletes it (nobody else stops
// or deletes it), or an owned object that its owner stops or destroys. stop() and the
// destructor wait until the worker has left the object, on_exit() included. A subclass
// whose body uses the subclass's own members calls stop() in its destructor, before
// those members go.
class CCmThread {
 public:
  CCmThread();
  virtual ~CCmThread();
  CCmThread(const CCmThread&) = delete;
  CCmThread& operator=(const CCmThread&) = delete;

  // Starts the worker. The worker does not enter threadProc() before the handle and
  // id are stored. False when the thread could not be started.
  bool create();
  // Asks the worker to finish (m_stop) and waits for it. False when called from the
  // worker itself.
  bool stop();
  bool wait_started(uint32_t ms);
  bool is_self_thread() const;
  THREAD_HANDLE get_handle() const { return m_thread_handle.load(); }
  uint32_t get_thread_id() const { return m_thread_id.load(); }

 protected:
  // The thread body; the result is ignored. A looping body returns once m_stop is set.
  virtual int threadProc() = 0;
  // Runs on the worker after the body has returned and the exit event is set. May
  // delete a self-owned object.
  virtual int on_exit() { return 0; }
  // The worker's own thread, for a self-owned object's on_exit() to hand to whoever
  // joins it before the process ends; the object then neither joins nor detaches it.
  std::thread take_thread() { return std::move(m_thread); }

  std::atomic<THREAD_HANDLE> m_thread_handle{0};
  std::atomic<bool> m_stop{false};
  CCmEvent m_exit_event;
  CCmEvent m_start_event;
  std::atomic<uint32_t> m_thread_id{0};

 private:
  static void thread_start(CCmThread* self);
  void join_previous_worker();
  bool stop_worker();

  std::thread m_thread;
  // Start gate: the worker waits here until create() has stored its handle and id.
  std::mutex m_gate_mutex;
  std::condition_variable m_gate_cv;
  int m_gate_state = 0;  // 0 closed, 1 worker id published, 2 open
};

// A critical section as an object.
class CCmMutex {
 public:
  CCmMutex() = default;
  ~CCmMutex() = default;
  CCmMutex(const CCmMutex&) = delete;
  CCmMutex& operator=(const CCmMutex&) = delete;

  int lock();
  int try_lock();  // nonzero when the section was entered
  int unlock();
  CmCriticalSection* native() { return &m_cs; }

 private:
  CmCriticalSection m_cs;
};

// Holds a critical section for the lifetime of a local object.
class T120_Lock {
 public:
  explicit T120_Lock(CmCriticalSection* cs);
  explicit T120_Lock(CCmMutex& mutex) : T120_Lock(mutex.native()) {}
  virtual ~T120_Lock();
  T120_Lock(const T120_Lock&) = delete;
  T120_Lock& operator=(const T120_Lock&) = delete;

 private:
  CmCriticalSection* m_cs;
};

// Intrusive reference count under the object's own lock. The count starts at 0: the
// creator takes the first reference. The release that finds 1 destroys the object.
class CReferenceControl {
 public:
  CReferenceControl();
  virtual ~CReferenceControl();
  CReferenceControl(const CReferenceControl&) = delete;
  CReferenceControl& operator=(const CReferenceControl&) = delete;

  virtual void AddRef();
  virtual void Release();
  virtual void Destroy();

 private:
  std::unique_ptr<std::mutex> m_lock;
  int32_t m_count = 0;
};
