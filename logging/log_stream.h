#pragma once
// The stream front end of the logs: one LogStream per line, written with the stream
// operators and handed, when the LogStream ends, to the narrow writer of the
// process-wide LogSink. A program installs its writers once at start-up; lines
// written before that are dropped without a trace.
//
//   LOGS_INFO << "Widget::show()----shown, id=" << id << std::endl;
//
// Levels are single bits: 2 error, 4 warning, 8 information, 16 verbose, 32 debug.
#include <atomic>
#include <locale>
#include <sstream>
#include <string>

class LogSink {
 public:
  using WideWriter = void (*)(unsigned level, std::wstring text);
  using NarrowWriter = void (*)(int level, std::string text);

  static LogSink& instance();

  LogSink& setWideWriter(WideWriter writer);
  LogSink& setNarrowWriter(NarrowWriter writer);
  WideWriter wideWriter() const { return wide_.load(std::memory_order_acquire); }
  NarrowWriter narrowWriter() const { return narrow_.load(std::memory_order_acquire); }

 private:
  LogSink() = default;
  std::atomic<WideWriter> wide_{nullptr};
  std::atomic<NarrowWriter> narrow_{nullptr};
};

class LogStream {
 public:
  // Numbers as the C locale writes them, whatever global C++ locale the host program set.
  LogStream(LogSink* sink, int level) : sink_(sink), level_(level) { stream_.imbue(std::locale::classic()); }
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;
  // Hands the collected text (also an empty one) to the sink's narrow writer.
  ~LogStream();

  std::ostream& stream() { return stream_; }

 private:
  LogSink* sink_;
  int level_;
  std::stringstream stream_;
};

#define LOGS_ERROR LogStream(&LogSink::instance(), 2).stream()
#define LOGS_WARN LogStream(&LogSink::instance(), 4).stream()
#define LOGS_INFO LogStream(&LogSink::instance(), 8).stream()
#define LOGS_VERBOSE LogStream(&LogSink::instance(), 16).stream()
#define LOGS_DEBUG LogStream(&LogSink::instance(), 32).stream()
