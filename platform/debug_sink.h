#pragma once
// Debugger output and diagnostic message boxes go to one sink: standard error when
// FOLIO_DEBUG_OUTPUT is set, otherwise nowhere. Tests install a capturing sink.
#include <functional>
#include <string>

namespace platform {

void debug_output(const std::string& text);
// True when debug_output goes anywhere; callers skip building text that nobody sees.
// FOLIO_DEBUG_OUTPUT is read once, at the first call.
bool debug_output_enabled();
// An empty function restores the default sink.
void set_debug_sink(std::function<void(const std::string&)> sink);

}  // namespace platform
