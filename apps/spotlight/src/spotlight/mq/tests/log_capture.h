#pragma once
// The log lines the code under test writes (through the process-wide LogSink).
#include <mutex>
#include <string>
#include <vector>

#include "logging/log_stream.h"

namespace spotlight_test {

class LogCapture {
 public:
  static void install() {
    LogSink::instance().setNarrowWriter(&LogCapture::write);
    std::lock_guard<std::mutex> lock(mutex());
    lines().clear();
  }
  static std::vector<std::string> all() {
    std::lock_guard<std::mutex> lock(mutex());
    return lines();
  }
  // Lines that contain `part`.
  static int count(const std::string& part) {
    int n = 0;
    for (const auto& line : all()) n += line.find(part) != std::string::npos;
    return n;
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
    static std::vector<std::string> l;
    return l;
  }
};

}  // namespace spotlight_test
