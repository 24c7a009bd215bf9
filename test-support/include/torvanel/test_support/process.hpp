#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace torvanel::test_support {

// A child process to run: the program, its arguments (without argv[0]),
// changes to the inherited environment and where it starts.
struct ProcessSpec {
  std::filesystem::path program;
  std::vector<std::string> args;
  // Applied in order over the parent's environment: a value sets the
  // variable, std::nullopt removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  // The child's working directory; the parent's when empty.
  std::filesystem::path cwd;
  // Runs in the child just before exec, e.g. to set resource limits. It
  // runs after fork, so it may only make async-signal-safe calls (setrlimit,
  // signal); it must not allocate.
  std::function<void()> in_child;
  // A child still running then is killed and reported as timed out.
  std::chrono::milliseconds timeout{std::chrono::seconds(60)};
};

struct ProcessResult {
  // The exit status, or -1 when the child was ended by a signal.
  int exit_status = -1;
  // The signal that ended the child, or 0.
  int term_signal = 0;
  bool timed_out = false;
  std::string out;
  std::string err;
};

// A child process running beside the test: started with standard input
// from /dev/null and both output streams into pipes, read only by wait()
// (so the child may write no more than a pipe holds before then).
class ChildProcess {
 public:
  // Fails only when the child could not be started (the text says why).
  static std::expected<ChildProcess, std::string> start(const ProcessSpec& spec);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  // A child not waited for is killed (SIGKILL) and reaped.
  ~ChildProcess();

  pid_t pid() const { return pid_; }

  // Reads both streams to their end and reaps the child. A child still
  // running at the spec's timeout, counted from start(), is killed and
  // reported as timed out. Once waited for, the object holds no child.
  ProcessResult wait();

 private:
  ChildProcess() = default;

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::chrono::steady_clock::time_point deadline_;
};

// Polls `condition` every few milliseconds until it holds (true) or
// `bound` has passed (false). For waiting on what another process does, not
// for measuring it: the bound is generous.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds bound = std::chrono::seconds(60));

// ChildProcess::start, then wait().
std::expected<ProcessResult, std::string> run_process(const ProcessSpec& spec);

// Runs the child as run_process does, for a test: a child that could not be
// started or timed out is reported as a test failure (the result is then
// empty or partial).
ProcessResult run_checked(const ProcessSpec& spec);

// run_checked of `program` with `args`, in the parent's environment.
ProcessResult run_program(const std::filesystem::path& program, std::vector<std::string> args);

}  // namespace torvanel::test_support
