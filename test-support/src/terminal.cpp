/*
 * Runs a child with its standard streams on the slave side of a pseudo-terminal made by forkpty,
 * sized 24 rows by `columns`. The child turns off output processing before exec so the parent gets
 * its bytes unchanged. The parent reads the master until the child's side closes or the deadline
 * passes, kills the child on timeout, reaps it and records its exit status or signal.
 */
#include "torvanel/test_support/terminal.hpp"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "exec_args.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::test_support {
namespace {

// Only async-signal-safe calls from here to exec; a child that cannot
// start ends with status 127.
[[noreturn]] void exec_on_terminal(const ProcessSpec& spec, char** argv, char** envp) {
  struct termios mode {};
  if (::tcgetattr(STDOUT_FILENO, &mode) == 0) {
    // With OPOST cleared the terminal does no output processing, for example it no longer maps
    // "\n" to "\r\n".
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
  }
  // Unlike start_process, a failed chdir or exec is not reported as an error: it appears only as
  // exit status 127 in the result.
  if (!spec.cwd.empty() && ::chdir(spec.cwd.c_str()) != 0) ::_exit(127);
  if (spec.in_child) spec.in_child();
  ::execve(spec.program.c_str(), argv, envp);
  ::_exit(127);
}

// Reads the terminal until the child's side is closed (EOF or EIO); false
// when the deadline came first.
bool drain_terminal(int master, std::string& out,
                    std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const int left = static_cast<int>(std::max<int64_t>(ms.count(), 0));
    if (left == 0) return false;
    struct pollfd fd = {master, POLLIN, 0};
    const int ready = common::retry_on_eintr([&] { return ::poll(&fd, 1, left); });
    if (ready == 0) return false;
    // A poll error ends reading, and the child is still reaped for its status.
    if (ready < 0) return true;
    char buffer[4096];
    const ssize_t n = common::retry_on_eintr([&] { return ::read(master, buffer, sizeof buffer); });
    // On Linux, reading the master once every slave descriptor is closed fails with EIO, so n < 0
    // ends reading just as end of file does.
    if (n <= 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

std::expected<ProcessResult, std::string> run_in_terminal(const ProcessSpec& spec,
                                                          unsigned short columns) {
  // Built before forkpty so the child only reads memory that was already prepared.
  ExecArgs exec_args(spec);
  struct winsize size {};
  size.ws_row = 24;
  size.ws_col = columns;
  auto deadline = std::chrono::steady_clock::now() + spec.timeout;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return std::unexpected(std::string("forkpty: ") + std::strerror(errno));
  if (pid == 0) exec_on_terminal(spec, exec_args.argv(), exec_args.envp());

  ProcessResult result;
  result.timed_out = !drain_terminal(master, result.out, deadline);
  // The child is killed before the master is closed and it is waited for, so waitpid cannot block
  // on a child that is still running.
  if (result.timed_out) ::kill(pid, SIGKILL);
  ::close(master);
  int wait_status = 0;
  common::retry_on_eintr([&] { return ::waitpid(pid, &wait_status, 0); });
  if (WIFEXITED(wait_status)) {
    result.exit_status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    result.term_signal = WTERMSIG(wait_status);
  }
  return result;
}

}  // namespace torvanel::test_support
