#pragma once

#include <string>
#include <vector>

#include "torvanel/test_support/process.hpp"

namespace torvanel::test_support {

// The argument and environment vectors of a child, made before fork so
// that the child only reads them: argv[0] is the program, the environment
// is the parent's with ProcessSpec::env applied in order.
class ExecArgs {
 public:
  explicit ExecArgs(const ProcessSpec& spec);
  ExecArgs(const ExecArgs&) = delete;
  ExecArgs& operator=(const ExecArgs&) = delete;

  char** argv() { return argv_.data(); }
  char** envp() { return envp_.data(); }

 private:
  std::vector<std::string> args_;
  std::vector<std::string> env_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

}  // namespace torvanel::test_support
