#pragma once
// A call of the host's callback from one of the library's threads. Whatever the
// callback throws stays here: one line names the callback and the fault, and the
// library goes on with what follows the call, so that a host's fault never ends a
// library thread or skips the library's own steps.
#include "common/json/cm_json.h"
#include "kbus/client/bus_log.h"

#include <exception>
#include <string>

namespace KBUS {

// Runs `call`; false when it threw.
template <typename Call>
bool callHost(const std::string& who, const char* callback, Call&& call) {
  const char* fault = "unknown exception";
  std::string text;
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    text = e.what();
    fault = text.c_str();
  } catch (...) {
  }
  busLogF(kLogError, "%1%回调%2%异常，原因：%3%", who, callback, cmjson::printable(fault, 200));
  return false;
}

}  // namespace KBUS
