#pragma once
// Every LogStream line of the test process, from install() on (header only: the test
// links the logging library through the code it tests).
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "logging/log_stream.h"

namespace testsupport {

class LogLines {
 public:
  // Records the log from now on, starting empty.
  static void install() {
    clear();
    LogSink::instance().setNarrowWriter(&LogLines::write);
  }
  static std::vector<std::string> all() {
    std::lock_guard<std::mutex> lock(mutex());
    return lines();
  }
  // Lines that contain `part`.
  static int count(const std::string& part) {
    const auto copy = all();
    return static_cast<int>(std::count_if(copy.begin(), copy.end(), [&](const std::string& l) {
      return l.find(part) != std::string::npos;
    }));
  }
  static void clear() {
    std::lock_guard<std::mutex> lock(mutex());
    lines().clear();
  }

 private:
  static void write(int, std::string text) {
    std::lock_guard<std::mutex> lock(mutex());
    lines().push_back(std::move(text));
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> v;
    return v;
  }
};

}  // namespace testsupport
