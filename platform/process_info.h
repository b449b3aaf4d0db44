#pragma once
// Facts about the running process.
#include <cstdint>

namespace platform {

int current_pid();
uint32_t current_tid();
// True while a debugger (any tracer) is attached.
bool debugger_attached();
// Hands the free pages of the process's heap back to the system (memory freed in the
// middle of the heap otherwise stays with the process).
void release_free_memory();

}  // namespace platform
