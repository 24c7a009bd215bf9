/*
 * Tests of the bake Error type: how a chain of messages is built and printed, how data, I/O and
 * system errors convert into it, and how the context macros put text in front. Chains are kept
 * outermost first. report prints the first link after "Error:" and the rest under "Caused by:",
 * numbering the causes only when there are two or more.
 */
#include "torvanel/bake/error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <expected>
#include <string>
#include <vector>

#include "torvanel/common/reader.hpp"

namespace torvanel::bake {
namespace {

// Builds from the innermost message outward: for {a, b, c} it starts from c, then wraps it in b,
// then in a, so chain() returns the list as given. The loop walks i from size-2 down to 0 and does
// not run for a single message.
Error chain_of(const std::vector<std::string>& messages) {
  Error error = Error::msg(messages.back());
  for (size_t i = messages.size() - 1; i-- > 0;) error = std::move(error).context(messages[i]);
  return error;
}

TEST(ErrorReport, PrintsTheChainOutermostFirst) {
  struct Case {
    std::vector<std::string> chain;
    std::string report;
  };
  // A single cause is indented four spaces with no number. With several, each gets an "N: " prefix
  // and its further lines start at its text column, so the trailing newline of "a\nb\n" leaves a
  // line of seven spaces.
  const Case cases[] = {
      {{"the bake failed"}, "Error: the bake failed\n"},
      {{"fetch Region 0x13000000 from portal.dat", "File ID 13000000 not found in provider"},
       "Error: fetch Region 0x13000000 from portal.dat\n"
       "\n"
       "Caused by:\n"
       "    File ID 13000000 not found in provider\n"},
      {{"landblock list `ids.txt` line 3", "parse hex u32 `zz`", "invalid digit found in string"},
       "Error: landblock list `ids.txt` line 3\n"
       "\n"
       "Caused by:\n"
       "    0: parse hex u32 `zz`\n"
       "    1: invalid digit found in string\n"},
      // Further lines of a cause line up under its first line's text.
      {{"outer", "first line\nsecond line"},
       "Error: outer\n\nCaused by:\n    first line\n    second line\n"},
      {{"outer", "a\nb\n", "c"},
       "Error: outer\n\nCaused by:\n    0: a\n       b\n       \n    1: c\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(chain_of(c.chain).report(), c.report);
}

TEST(ErrorReport, NumbersStayRightAlignedPastNine) {
  std::vector<std::string> chain{"outer"};
  for (int i = 0; i < 11; ++i) chain.push_back("cause " + std::to_string(i));
  std::string report = chain_of(chain).report();
  // Numbers are right-aligned to the widest: with causes 0 to 10, "9:" gets one more leading space
  // than "10:", so both texts start in the same column.
  EXPECT_NE(report.find("\n    9: cause 9\n   10: cause 10\n"), std::string::npos) << report;
}

TEST(ErrorConversion, KeepsTheCauseOfADataError) {
  struct Case {
    dat::DatError error;
    std::vector<std::string> chain;
  };
  const Case cases[] = {
      {dat::DatError::of(dat::DatError::NotFound{0x13000000}),
       {"File ID 13000000 not found in provider"}},
      {dat::DatError(common::IoError::from_errno(ENOENT)),
       {"IO error: No such file or directory", "No such file or directory"}},
  };
  // A data error becomes its own text. When it wraps an I/O error, that error's description
  // follows as a second link; NotFound has no inner link.
  for (const Case& c : cases) EXPECT_EQ(Error(c.error).chain(), c.chain);

  // Context added after conversion sits above both links, so the report numbers them 0 and 1.
  Error error = Error(dat::DatError(common::IoError::from_errno(EIO))).context("open portal.dat");
  EXPECT_EQ(error.report(),
            "Error: open portal.dat\n\nCaused by:\n    0: IO error: Input/output error\n"
            "    1: Input/output error\n");
}

TEST(ErrorConversion, SystemErrorsBecomeTheirDescription) {
  // System and I/O errors each become a single link holding the standard description of the errno.
  EXPECT_EQ(Error(std::error_code(ENOENT, std::system_category())).chain(),
            std::vector<std::string>{"No such file or directory"});
  EXPECT_EQ(Error(common::IoError::from_errno(EACCES)).chain(),
            std::vector<std::string>{"Permission denied"});
}

// The context macros convert the error of any layer and put the context in
// front; the context text is built only when the expression failed.
TEST(ErrorContext, IsAddedOnFailureOnlyAndOverAnyLayersError) {
  // Counts the context texts actually built: it must stay 0 while every input succeeds and reach 4
  // after the four failures.
  int formatted = 0;
  auto context = [&](const char* text) {
    ++formatted;
    return std::string(text);
  };
  // The four lambdas each take a different error type (I/O, data, binary read, and bake Error),
  // showing the macros accept any of them.
  auto take = [&](std::expected<int, common::IoError> in) -> Result<int> {
    TV_TRY_CONTEXT(int value, std::move(in), context("read list"));
    return value + 1;
  };
  auto check = [&](std::expected<void, dat::DatError> in) -> Result<void> {
    TV_CHECK_CONTEXT(std::move(in), context("open portal.dat"));
    return {};
  };
  auto parse = [&](common::ReadResult<int> in) -> Result<int> {
    TV_TRY_CONTEXT(int value, std::move(in), context("parse Region"));
    return value;
  };
  auto wrap = [&](Result<int> in) -> Result<int> {
    TV_TRY_CONTEXT(int value, std::move(in), context("landblock list line 2"));
    return value;
  };

  EXPECT_EQ(take(41), 42);
  EXPECT_TRUE(check({}).has_value());
  EXPECT_EQ(parse(7), 7);
  EXPECT_EQ(wrap(9), 9);
  EXPECT_EQ(formatted, 0);

  EXPECT_EQ(take(std::unexpected(common::IoError::from_errno(ENOENT))).error().chain(),
            (std::vector<std::string>{"read list", "No such file or directory"}));
  EXPECT_EQ(check(std::unexpected(dat::DatError::of(dat::DatError::NotFound{0x13000000})))
                .error()
                .chain(),
            (std::vector<std::string>{"open portal.dat", "File ID 13000000 not found in provider"}));
  const common::BinReadError cut = common::BinReadError::assertion("bad", 4);
  // A read error passes through DatError on its way, so the chain holds the context, then
  // DatError's text, then the read error's own text.
  EXPECT_EQ(parse(std::unexpected(cut)).error().chain(),
            (std::vector<std::string>{"parse Region", dat::DatError(cut).text(), cut.text()}));
  EXPECT_EQ(wrap(std::unexpected(Error::msg("invalid digit"))).error().chain(),
            (std::vector<std::string>{"landblock list line 2", "invalid digit"}));
  EXPECT_EQ(formatted, 4);
}

}  // namespace
}  // namespace torvanel::bake
