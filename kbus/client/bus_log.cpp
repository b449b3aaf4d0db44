#include "kbus/client/bus_log.h"

#include "platform/debug_sink.h"
#include "platform/paths.h"

#include <atomic>
#include <mutex>

#include "logging/log_front.h"

namespace KBUS {

namespace {
struct BusLogState {
  std::mutex mutex;  // guards the tag and the writer binding
  std::string tag;
  std::atomic<int> threshold{32};
  std::atomic<int> report{0};
  std::atomic<bool> bound{false};
};
BusLogState& state() {
  static BusLogState* s = new BusLogState();  // used until the very end of the process
  return *s;
}
std::string currentTag(const std::string& tag) {
  if (!tag.empty()) return tag;
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().tag;
}

void writeLine(int level, const std::string& line) {
  if (!state().bound.load()) return;
  Log_App_Logger* logger = *log_instance();
  if (!logger) return;
  switch (level) {
    case kLogError: log_error(logger, "%s", line.c_str()); log_flush(logger); break;
    case kLogWarn: log_warn(logger, "%s", line.c_str()); log_flush(logger); break;
    case kLogInfo: log_info(logger, "%s", line.c_str()); log_flush(logger); break;
    case kLogVerbose: log_verbose(logger, "%s", line.c_str()); break;
    case kLogDebug: log_debug(logger, "%s", line.c_str()); break;
    default: break;
  }
}
}  // namespace

bool busLogWanted(int level) {
  return level <= state().threshold.load(std::memory_order_relaxed) || platform::debug_output_enabled();
}

void busDebugEcho(const std::string& text, const std::string& tag) {
  if (!platform::debug_output_enabled()) return;
  platform::debug_output(currentTag(tag) + " " + text + "\r\n");
}

void busLog(int level, const std::string& text, const std::string& tag) {
  busDebugEcho(text, tag);
  if (level > state().threshold.load()) return;
  if (text.size() > 10240) return;
  if (level != kLogError && level != kLogWarn && level != kLogInfo && level != kLogVerbose &&
      level != kLogDebug)
    return;
  writeLine(level, currentTag(tag) + text);
}

void setBusLogTag(const std::string& tag) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().tag = tag;
}

void setBusLogThreshold(int level) { state().threshold.store(level); }
void setBusLogReport(int value) { state().report.store(value); }
int busLogThreshold() { return state().threshold.load(); }

bool configureBusLog(int level) {
  int mask = 0;
  if (level == 32) mask = 63;
  else if (level == 16) mask = 31;
  else if (level <= 8) mask = 15;
  else return false;
  const std::string file = getModuleDir() + "/log/" + getModuleBaseName() + ".log";
  Log_Cfg_T cfg(file.c_str(), "Brimdal Logging File!", 0);
  cfg.set_level(static_cast<uint32_t>(mask));
  log_open_file(cfg);
  state().bound.store(true);
  return true;
}

void busLogClose() {
  state().bound.store(false);
  if (Log_App_Logger* logger = *log_instance()) log_flush(logger);
  log_release();
}

}  // namespace KBUS
