#pragma once
// Facts about the running process.
#include <cstdint>

namespace platform {

int current_pid();
uint32_t current_tid();
// True while a debugger (any tracer) is attached.
bool debugger_attached();

}  // namespace platform
