#pragma once
// The overlay library's own small log: one text file per initialisation, every line
// also sent to the debug output.
//
// A line is the local time stamp "YYYY-MM-DD hh.mm.ss.<ms>" (milliseconds without
// leading zeros), the level tag and every argument, each argument followed by a
// comma: "2020-03-28 04.51.13.7[ppt-slidehud-info],processId,1234,". Arguments are
// written with the stream defaults (booleans as 1 or 0, doubles with six significant
// digits). Until a file is open, lines reach the debug output only.
//
// Anything on the machine can send the overlay words, and each word writes lines, so
// the log takes at most a budget of bytes a second (kBytesPerSecond by default, a
// second counted from the first line after the last full second): a line past it is
// left out, of the file and the debug output alike, and the first line of a later
// second is preceded by one error line naming how many were left out:
// "[ppt-slidehud-error],log: 1234 lines (567890 bytes) left out, more than 262144 bytes in a second,".
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <locale>
#include <mutex>
#include <sstream>
#include <string>

class OverlayLog {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  static constexpr std::size_t kBytesPerSecond = 256 * 1024;

  // The process-wide log the library writes to.
  static OverlayLog& instance();

  // `now` gives the time of each line's stamp and of the budget's seconds (tests
  // inject a fixed clock).
  explicit OverlayLog(WallClock now = &std::chrono::system_clock::now, std::size_t bytesPerSecond = kBytesPerSecond);
  ~OverlayLog();
  OverlayLog(const OverlayLog&) = delete;
  OverlayLog& operator=(const OverlayLog&) = delete;

  // The file the next open() appends to.
  void setPath(const std::string& path);
  std::string path() const;
  // Opens the file for appending, closing the one opened before, and writes the
  // header line. A file that cannot be opened leaves the log writing to the debug
  // output only. True when the file is open.
  bool open();
  bool isOpen() const;

  template <typename... Args>
  void info(const Args&... args) {
    write("[ppt-slidehud-info]", args...);
  }
  template <typename... Args>
  void error(const Args&... args) {
    write("[ppt-slidehud-error]", args...);
  }
  template <typename... Args>
  void debug(const Args&... args) {
    write("[ppt-slidehud-debug]", args...);
  }

  // Writes the stamp (when stamps are on), the message and a newline to the file in
  // one write; 0 without writing when no file is open, else the write's result.
  size_t writeLine(const std::string& message);
  void setTimestamps(bool on);

 private:
  template <typename... Args>
  static std::string format(const char* tag, const Args&... args) {
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << tag << ',';
    ((line << args << ','), ...);
    return line.str();
  }
  template <typename... Args>
  void write(const char* tag, const Args&... args) {
    const std::string message = format(tag, args...);
    std::lock_guard<std::mutex> lock(mutex_);
    emitLocked(message);
  }
  // Sends one finished message to the debug output and the file, within the budget.
  void emitLocked(const std::string& message);
  // Whether a line of `bytes` fits the current second's budget (and takes it); on
  // the first line of a new second, first writes the line about what was left out.
  bool takeBudgetLocked(std::size_t bytes);
  size_t writeLineLocked(const std::string& message);
  std::string stamp() const;

  const WallClock now_;
  const std::size_t bytesPerSecond_;
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point secondStart_;
  std::size_t secondBytes_ = 0;
  std::size_t leftOutLines_ = 0;
  std::size_t leftOutBytes_ = 0;
  std::string path_ = "a.log";
  std::string version_;
  bool timestamps_ = true;
  std::FILE* file_ = nullptr;
};
