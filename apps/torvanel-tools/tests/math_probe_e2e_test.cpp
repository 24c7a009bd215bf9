// The bake's check of the C math library, in the real executable: as it is
// on the reference machine, and with a correctly rounded sincosf preloaded
// in place of the C library's.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "torvanel/brambolt/math_probe.hpp"
#include "torvanel/test_support/bake_fixture.hpp"
#include "torvanel/test_support/rounded_math.hpp"

namespace torvanel::tools {
namespace {

using test_support::mask_log_times;
using test_support::ProcessResult;
using test_support::ProcessSpec;

constexpr std::string_view kWarningText = "C math library differs from the reference";

class MathProbeRun : public test_support::BakeFixture {
 protected:
  MathProbeRun() { world.add_landblock(0xA9B4); }

  // A bake of the landblock that logs everything down to its own line,
  // with or without the correctly rounded sincosf.
  ProcessResult bake_logged(bool rounded_sincosf) {
    ProcessSpec s = spec("0xA9B4", {"--verbose"});
    s.env.emplace_back("SPDLOG_LEVEL", "brambolt=debug");
    if (rounded_sincosf) {
      s.env.emplace_back("LD_PRELOAD", ROUNDED_SINCOSF_PRELOAD);
      // The sanitizers' runtime must otherwise be the first library loaded.
      const char* asan = std::getenv("ASAN_OPTIONS");
      s.env.emplace_back("ASAN_OPTIONS", fmt::format("{}{}verify_asan_link_order=0",
                                                     asan ? asan : "", asan ? ":" : ""));
    }
    ProcessResult r = test_support::run_brambolt(s);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return r;
  }
};

TEST_F(MathProbeRun, ReferenceLibraryBakesWithoutWarning) {
  const ProcessResult r = bake_logged(false);
  EXPECT_EQ(r.err.find(kWarningText), std::string::npos) << r.err;
}

TEST_F(MathProbeRun, OtherSincosfWarnsOnceBeforeTheFirstLandblock) {
  // What the bake must find: the probe run in this process with the
  // preloaded library's function.
  const brambolt::MathFunctions c = brambolt::c_math_functions();
  const brambolt::MathProbe expected =
      brambolt::probe_math_functions({test_support::rounded_sincosf, c.atanf, c.atan2f, c.pow});
  ASSERT_GT(expected.differing, 0u);
  ASSERT_EQ(expected.differing_functions(), "sincosf");

  const std::string plain = mask_log_times(bake_logged(false).err);
  const std::string preloaded = mask_log_times(bake_logged(true).err);
  // The same log with the warning right after the pre-flight's line, before
  // anything of the landblock.
  const size_t after_preflight = plain.find('\n', plain.find("] pre-flight ok: ")) + 1;
  ASSERT_NE(after_preflight, 0u) << plain;
  ASSERT_NE(plain.find("] LB 0xA9B4: "), std::string::npos) << plain;
  std::string want = plain;
  want.insert(after_preflight,
              fmt::format("[<time> WARN  brambolt] C math library differs from the reference on "
                          "{} of {} probe values (sincosf): placements may differ in the last "
                          "printed digit from bakes made with the reference library\n",
                          expected.differing, expected.probes));
  EXPECT_EQ(preloaded, want);
}

}  // namespace
}  // namespace torvanel::tools
