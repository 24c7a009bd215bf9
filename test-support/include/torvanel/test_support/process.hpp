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

// A child started by start_process, with both output streams captured.
// Whatever it writes waits in a pipe until finish() reads it: a child that
// writes more than a pipe holds (64 KiB) stalls until then. A child not
// finished when the object goes is killed and waited for.
class RunningProcess {
 public:
  RunningProcess(RunningProcess&& other) noexcept;
  RunningProcess& operator=(RunningProcess&&) = delete;
  ~RunningProcess();

  pid_t pid() const { return pid_; }
  // Sends `signal` to the child.
  void kill(int signal) const;
  // Reads both streams to their end and waits for the child. A child still
  // running when its ProcessSpec::timeout has passed (counted from its
  // start) is killed and reported as timed out. Called once.
  ProcessResult finish();

 private:
  friend std::expected<RunningProcess, std::string> start_process(const ProcessSpec& spec);
  RunningProcess(pid_t pid, int out, int err, std::chrono::steady_clock::time_point deadline)
      : pid_(pid), out_(out), err_(err), deadline_(deadline) {}

  pid_t pid_;
  int out_;
  int err_;
  std::chrono::steady_clock::time_point deadline_;
};

// Starts the child with standard input from /dev/null and both output
// streams captured. Fails only when the child could not be started (the
// text says why).
std::expected<RunningProcess, std::string> start_process(const ProcessSpec& spec);

// Polls `condition` every few milliseconds until it holds (true) or
// `bound` has passed (false). For waiting on what another process does, not
// for measuring it: the bound is generous.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds bound = std::chrono::seconds(60));

// start_process, then finish().
std::expected<ProcessResult, std::string> run_process(const ProcessSpec& spec);

// Runs the child as run_process does, for a test: a child that could not be
// started or timed out is reported as a test failure (the result is then
// empty or partial).
ProcessResult run_checked(const ProcessSpec& spec);

// run_checked of `program` with `args`, in the parent's environment.
ProcessResult run_program(const std::filesystem::path& program, std::vector<std::string> args);

}  // namespace torvanel::test_support
