#pragma once

// The scheduling priority of one thread.

namespace torvanel::tools {

// Raises the calling thread's nice value by `steps` (never past the
// system's lowest priority), leaving the process's other threads as they
// are. Best effort: where the system refuses, the thread runs on as it was.
void lower_thread_priority(int steps);

}  // namespace torvanel::tools
