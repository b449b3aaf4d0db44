#pragma once

namespace kbusd {

// The broker from start-up to the end of its event loop; returns the exit code:
// 0 (ended, or another instance runs), 1 (cannot listen), 8 (event loop or worker
// start failed), 9 (no configuration), 10 (malformed configuration), 17 (the
// network layer cannot start).
int brokerMain();

}  // namespace kbusd
