#pragma once
// Watches one ZeroMQ socket through its monitor endpoint and reports each event
// number on `eventSignal`, on the monitor thread.
#include "slidehud/boost_signals.h"
#include "slidehud/interruptible_thread.h"

#include <atomic>
#include <cstdint>

class ZmqMonitor {
 public:
  boost::signals2::signal<void(unsigned short)> eventSignal;

  // The monitor thread's body: connects a PAIR socket in `context` to `address` and
  // reports the events waiting there every 200 ms until interrupted.
  void run(void* context, const char* address);
  // Reads one event without blocking: 0 when one was handled, 1 when none waits.
  // Throws std::runtime_error on a failed read or a malformed event.
  int readEvent(void* socket);

  unsigned short lastEvent() const { return lastEvent_.load(); }
  // How many disconnects the monitor has seen.
  unsigned disconnects() const { return disconnects_.load(); }

 protected:
  InterruptibleThread monitorThread_;

 private:
  std::atomic<unsigned short> lastEvent_{0};
  std::atomic<unsigned> disconnects_{0};
};
