/*
 * Tests the helpers that run child processes. run_process runs a child to completion and returns
 * its captured stdout, stderr, exit status, terminating signal and timeout flag. start_process
 * instead returns a handle to a running child that can be signalled, finished or dropped. Most
 * specs come from shell, which runs a script under /bin/sh -c.
 */
#include "torvanel/test_support/process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "torvanel/test_support/temp_dir.hpp"

namespace torvanel::test_support {
namespace {

// When run_process fails, this records a test failure and returns a default ProcessResult, so the
// calling test keeps running and its field checks fail too.
ProcessResult run_ok(ProcessSpec spec) {
  auto result = run_process(spec);
  EXPECT_TRUE(result.has_value()) << result.error();
  return result.value_or(ProcessResult{});
}

ProcessSpec shell(std::string script) {
  ProcessSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", std::move(script)};
  return spec;
}

TEST(RunProcess, CapturesBothStreamsTheStatusAndTheGivenEnvironment) {
  TempDir dir;
  ::setenv("BRAMBOLT_TEST_INHERITED", "dropped", 1);
  ProcessSpec spec =
      shell(R"sh(echo "$SET|${BRAMBOLT_TEST_INHERITED-unset}|$(pwd)"; echo e >&2; exit 3)sh");
  // The expected output shows that for a duplicated key the last entry wins ("two"), and that a
  // nullopt entry removes an inherited variable, so ${...-unset} prints "unset".
  spec.env = {{"SET", "one"}, {"SET", "two"}, {"BRAMBOLT_TEST_INHERITED", std::nullopt}};
  spec.cwd = dir.path();
  // The variable was set in the test's own environment first, so the nullopt entry has something
  // to remove.
  ProcessResult r = run_ok(spec);
  ::unsetenv("BRAMBOLT_TEST_INHERITED");
  EXPECT_EQ(r.out, "two|unset|" + dir.path().string() + "\n");
  EXPECT_EQ(r.err, "e\n");
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(r.term_signal, 0);
}

TEST(RunProcess, ChildHookLimitsTheFileSize) {
  TempDir dir;
  ProcessSpec spec = shell("printf abcdef > big");
  spec.cwd = dir.path();
  spec.in_child = [] {
    // Soft and hard limits are both 2 bytes, so writing the 6 bytes raises SIGXFSZ and its default
    // action kills the shell. A killed child then reports exit_status -1.
    struct rlimit limit = {2, 2};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
  ProcessResult r = run_ok(spec);
  EXPECT_EQ(r.term_signal, SIGXFSZ);
  EXPECT_EQ(r.exit_status, -1);
}

TEST(RunProcess, KillsAChildThatOutlivesItsTimeout) {
  // exec makes sleep the child itself, so the kill at the 200 ms timeout reaches it directly.
  ProcessSpec spec = shell("exec sleep 30");
  spec.timeout = std::chrono::milliseconds(200);
  ProcessResult r = run_ok(spec);
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.term_signal, SIGKILL);
}

TEST(RunProcess, FailsWhenTheProgramCannotStart) {
  ProcessSpec spec;
  spec.program = "/nonexistent/brambolt";
  auto result = run_process(spec);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "start /nonexistent/brambolt: No such file or directory");
  auto child = start_process(spec);
  ASSERT_FALSE(child.has_value());
  EXPECT_EQ(child.error(), result.error());
}

// A child runs beside the test until it is finished, signalled or dropped.
TEST(StartProcess, RunsBesideTheTestUntilFinishedOrDropped) {
  TempDir dir;
  ProcessSpec spec = shell("echo out; echo err >&2; : > started; exec sleep 30");
  spec.cwd = dir.path();
  auto killed = start_process(spec);
  ASSERT_TRUE(killed.has_value()) << killed.error();
  // Waiting for the marker file ensures that both lines have been written before SIGTERM is sent.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir.path() / "started"); }));
  killed->kill(SIGTERM);
  ProcessResult r = killed->finish();
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
  EXPECT_EQ(r.term_signal, SIGTERM);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(killed->pid(), -1);

  // eventually gives up and returns false once its 20 ms limit passes without the predicate
  // holding.
  EXPECT_FALSE(eventually([] { return false; }, std::chrono::milliseconds(20)));
}

// A child that is never finished is killed and waited for when it goes.
TEST(StartProcess, AnUnfinishedChildIsKilledWithItsHandle) {
  pid_t pid = -1;
  {
    auto child = start_process(shell("exec sleep 30"));
    ASSERT_TRUE(child.has_value()) << child.error();
    pid = child->pid();
  }
  // Signal 0 only probes whether the process exists. An unreaped zombie would still answer, so -1
  // shows that the handle both killed the child and waited for it.
  EXPECT_EQ(::kill(pid, 0), -1);  // reaped: no such process
}

}  // namespace
}  // namespace torvanel::test_support
