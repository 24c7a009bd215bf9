#pragma once

#include <expected>
#include <string>

#include "torvanel/test_support/process.hpp"

namespace torvanel::test_support {

// Runs the child on a pseudo-terminal `columns` wide: its standard input,
// output and error are the terminal, and `out` of the result is every byte
// it wrote there, as written (no output processing: "\n" stays "\n"). The
// spec's timeout, environment, working directory and child hook apply as
// for run_process. Fails only when the terminal or the child could not be
// made.
std::expected<ProcessResult, std::string> run_in_terminal(const ProcessSpec& spec,
                                                          unsigned short columns);

}  // namespace torvanel::test_support
