#include "logging/log_stream.h"

LogSink& LogSink::instance() {
  static LogSink sink;
  return sink;
}

LogSink& LogSink::setWideWriter(WideWriter writer) {
  wide_.store(writer, std::memory_order_release);
  return *this;
}

LogSink& LogSink::setNarrowWriter(NarrowWriter writer) {
  narrow_.store(writer, std::memory_order_release);
  return *this;
}

LogStream::~LogStream() {
  if (!sink_) return;
  LogSink::NarrowWriter writer = sink_->narrowWriter();
  if (!writer) return;
  try {
    writer(level_, stream_.str());
  } catch (...) {
    // A log line never ends its caller.
  }
}
