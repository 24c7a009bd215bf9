/*
 * Runs a child with stdin from /dev/null and its stdout and stderr on pipes. A third close-on-exec
 * pipe tells start_process whether exec succeeded: a successful exec closes it, so the parent
 * reads no bytes, and a failure sends the child's errno through it. RunningProcess owns the pid
 * and both read ends. `finish` reads both streams until end of file or until the deadline fixed at
 * start, kills the child on timeout, reaps it and records its exit status or signal. The
 * destructor kills and reaps a child that was never finished. run_process, run_checked and
 * run_program build on this, and the last two report problems as test failures.
 */
#include "torvanel/test_support/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

#include "exec_args.hpp"
#include "torvanel/common/file_io.hpp"
#include "torvanel/common/try.hpp"

namespace torvanel::test_support {
namespace {

// A pipe whose ends close on exec; the child dups the end it keeps.
struct Pipe {
  int read = -1;
  int write = -1;
  bool open() {
    int fds[2];
    // Close-on-exec lets a successful execve close the child's copy of the status write end, which
    // is how the parent's read comes to return 0.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  void close_all() {
    for (int* fd : {&read, &write}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }
};

// Hands the errno value of a failed start to the parent and ends the child.
[[noreturn]] void fail_child(int status_fd, int code) {
  // The write's result is ignored because the child exits with 127 either way.
  ssize_t ignored = ::write(status_fd, &code, sizeof code);
  (void)ignored;
  ::_exit(127);
}

// Only async-signal-safe calls from here to exec; a failure is reported
// through `status`.
[[noreturn]] void exec_child(const ProcessSpec& spec, const Pipe& out, const Pipe& err,
                             const Pipe& status, char** argv, char** envp) {
  int null = ::open("/dev/null", O_RDONLY);
  if (null < 0 || ::dup2(null, STDIN_FILENO) < 0) fail_child(status.write, errno);
  // dup2 gives the new descriptors no close-on-exec flag, so stdout and stderr stay open across
  // exec while the original pipe ends close.
  if (::dup2(out.write, STDOUT_FILENO) < 0 || ::dup2(err.write, STDERR_FILENO) < 0) {
    fail_child(status.write, errno);
  }
  if (!spec.cwd.empty() && ::chdir(spec.cwd.c_str()) != 0) fail_child(status.write, errno);
  // The hook runs after redirection and chdir and just before exec, so it must itself use only
  // async-signal-safe calls.
  if (spec.in_child) spec.in_child();
  ::execve(spec.program.c_str(), argv, envp);
  fail_child(status.write, errno);
}

// Reads both streams to their end; false when the deadline came first.
bool drain(int out_fd, int err_fd, ProcessResult& result,
           std::chrono::steady_clock::time_point deadline) {
  struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_streams = 2;
  // Milliseconds to the deadline; 0 once it has passed.
  auto left = [&] {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A deadline already passed gives a negative count, which is clamped to 0, and the loop then
    // returns false.
    return static_cast<int>(std::max<int64_t>(ms.count(), 0));
  };
  while (open_streams > 0) {
    if (left() == 0) return false;
    const int ready = common::retry_on_eintr([&] { return ::poll(fds, 2, left()); });
    if (ready == 0) return false;
    // If poll fails for a reason other than EINTR, reading stops, but the exit status is still
    // collected by `finish`.
    if (ready < 0) return true;  // nothing more can be read; the exit status still counts
    for (int i = 0; i < 2; ++i) {
      // A stream marked -1 has ended and is no longer read. Its descriptor is closed later by
      // `finish`.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n =
          common::retry_on_eintr([&] { return ::read(fds[i].fd, buffer, sizeof buffer); });
      // End of file and a read error both count as the stream ending.
      if (n <= 0) {
        fds[i].fd = -1;
        --open_streams;
      } else {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      }
    }
  }
  return true;
}

}  // namespace

std::expected<RunningProcess, std::string> start_process(const ProcessSpec& spec) {
  // Built before fork so the child only reads memory that was already prepared.
  ExecArgs exec_args(spec);

  Pipe out, err, status;
  if (!out.open() || !err.open() || !status.open()) {
    int code = errno;
    out.close_all();
    err.close_all();
    status.close_all();
    return std::unexpected(std::string("pipe: ") + std::strerror(code));
  }
  // The timeout counts from just before fork, so it covers both the start and the reading.
  auto deadline = std::chrono::steady_clock::now() + spec.timeout;
  pid_t pid = ::fork();
  if (pid < 0) {
    int code = errno;
    out.close_all();
    err.close_all();
    status.close_all();
    return std::unexpected(std::string("fork: ") + std::strerror(code));
  }
  if (pid == 0) exec_child(spec, out, err, status, exec_args.argv(), exec_args.envp());

  ::close(out.write);
  ::close(err.write);
  ::close(status.write);
  int exec_errno = 0;
  const ssize_t got = common::retry_on_eintr(
      [&] { return ::read(status.read, &exec_errno, sizeof exec_errno); });
  ::close(status.read);
  // got > 0 means the child sent errno because a step before exec, or exec itself, failed. The
  // child has exited with 127 and is reaped here.
  if (got > 0) {
    ::close(out.read);
    ::close(err.read);
    common::retry_on_eintr([&] { return ::waitpid(pid, nullptr, 0); });
    return std::unexpected("start " + spec.program.string() + ": " + std::strerror(exec_errno));
  }
  return RunningProcess(pid, out.read, err.read, deadline);
}

RunningProcess::RunningProcess(RunningProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_(std::exchange(other.out_, -1)),
      err_(std::exchange(other.err_, -1)),
      deadline_(other.deadline_) {}

// A moved-from process or one already finished has pid -1 and nothing to clean up.
RunningProcess::~RunningProcess() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  ::close(out_);
  ::close(err_);
  common::retry_on_eintr([&] { return ::waitpid(pid_, nullptr, 0); });
}

void RunningProcess::kill(int signal) const { ::kill(pid_, signal); }

ProcessResult RunningProcess::finish() {
  ProcessResult result;
  result.timed_out = !drain(out_, err_, result, deadline_);
  // The child is killed before its pipes are closed and it is waited for, so waitpid cannot block
  // on a child that is still running.
  if (result.timed_out) ::kill(pid_, SIGKILL);
  ::close(out_);
  ::close(err_);

  int wait_status = 0;
  common::retry_on_eintr([&] { return ::waitpid(pid_, &wait_status, 0); });
  // Marks the child as reaped so the destructor does nothing.
  pid_ = -1;
  // If the child neither exited nor was killed by a signal, both fields keep their default values.
  if (WIFEXITED(wait_status)) {
    result.exit_status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    result.term_signal = WTERMSIG(wait_status);
  }
  return result;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    // The condition is tested before the deadline check, so it runs at least once even with a zero
    // bound. It is then tested again every 5 ms.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::expected<ProcessResult, std::string> run_process(const ProcessSpec& spec) {
  TV_TRY(RunningProcess child, start_process(spec));
  return child.finish();
}

ProcessResult run_checked(const ProcessSpec& spec) {
  auto result = run_process(spec);
  // A failed start records a non-fatal test failure and returns a default-constructed result.
  if (!result) {
    ADD_FAILURE() << result.error();
    return {};
  }
  // A timeout is a non-fatal expectation, and the partial result is still returned.
  EXPECT_FALSE(result->timed_out) << spec.program;
  return *result;
}

ProcessResult run_program(const std::filesystem::path& program, std::vector<std::string> args) {
  ProcessSpec spec;
  spec.program = program;
  spec.args = std::move(args);
  return run_checked(spec);
}

}  // namespace torvanel::test_support
