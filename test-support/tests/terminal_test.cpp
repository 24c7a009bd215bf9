#include "torvanel/test_support/terminal.hpp"

#include <gtest/gtest.h>

#include <string>

namespace torvanel::test_support {
namespace {

// The child's three streams are the terminal, as wide as asked, and its
// bytes arrive as written.
TEST(RunInTerminal, StreamsAreATerminalOfTheGivenWidthWithoutOutputProcessing) {
  ProcessSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", "test -t 0 && test -t 1 && test -t 2 && stty size && echo e >&2; exit 4"};
  auto r = run_in_terminal(spec, 57);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_FALSE(r->timed_out);
  EXPECT_EQ(r->exit_status, 4);
  EXPECT_EQ(r->out, "24 57\ne\n");
}

}  // namespace
}  // namespace torvanel::test_support
