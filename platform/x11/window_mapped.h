#pragma once
// Waiting for the X server to take windows off the screen.
#include <cstdint>
#include <vector>

namespace platform {

// Polls the server until none of the windows is viewable (unmapped, or gone) or
// `timeout_ms` has passed; blocks the calling thread, runs no event loop. True when all
// are off the screen (also for an empty list); false on time-out or without an X display.
bool wait_until_unmapped(const std::vector<std::uint64_t>& window_ids, int timeout_ms);

}  // namespace platform
