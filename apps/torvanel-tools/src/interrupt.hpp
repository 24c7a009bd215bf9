#pragma once

#include <cstdint>

namespace torvanel::tools {

// SIGINT and SIGTERM end a bake at a landblock boundary instead of killing
// it mid-file: the first one only sets a flag that the writer reads before
// each landblock; a second one ends the process at once, as if no handler
// were installed.

// Installs the handlers of SIGINT and SIGTERM (restarting interrupted
// system calls); a signal whose action is to be ignored keeps it. Called
// once, when a bake is about to run.
void install_interrupt_handlers();

// The signal that asked the run to stop, or 0 while none did.
int interrupt_signal();

// Sleeps `ms` milliseconds, or less when an interrupt comes meanwhile.
void sleep_unless_interrupted(uint64_t ms);

}  // namespace torvanel::tools
