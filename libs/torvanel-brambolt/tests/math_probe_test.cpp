#include "torvanel/brambolt/math_probe.hpp"

#include <gtest/gtest.h>

#include <math.h>

#include <bit>
#include <string>

#include "math_probe_table.hpp"
#include "torvanel/test_support/rounded_math.hpp"

namespace torvanel::brambolt {
namespace {

using test_support::rounded_atan2f;
using test_support::rounded_atanf;
using test_support::rounded_sincosf;
using test_support::rounds_unambiguously;

const uint32_t kProbes = static_cast<uint32_t>(kSincosfProbeCount + kAtanfProbeCount +
                                               kAtan2fProbeCount + kPowProbeCount);

// Each of the C library's functions one ulp up: wrong on every probe.
void sincosf_up(float x, float* s, float* c) {
  sincosf(x, s, c);
  *s = nextafterf(*s, INFINITY);
  *c = nextafterf(*c, INFINITY);
}
float atanf_up(float x) { return nextafterf(atanf(x), INFINITY); }
float atan2f_up(float y, float x) { return nextafterf(atan2f(y, x), INFINITY); }
double pow_up(double x, double y) { return nextafter(pow(x, y), INFINITY); }

// The C library's sincosf with the sign of a zero sine turned: a difference
// that only a comparison of bit patterns sees.
void sincosf_other_zero(float x, float* s, float* c) {
  sincosf(x, s, c);
  if (*s == 0.0f) *s = -*s;
}

TEST(MathProbe, ThisMachinesLibraryIsTheReference) {
  const MathProbe probe = probe_math_functions();
  EXPECT_EQ(probe.probes, kProbes);
  EXPECT_GE(probe.probes, 300u);
  EXPECT_EQ(probe.differing, 0u);
  EXPECT_EQ(probe.differing_functions(), "");
}

TEST(MathProbe, CountsAndNamesWhatDiffers) {
  const MathFunctions c = c_math_functions();
  struct Case {
    const char* what;
    MathFunctions functions;
    uint32_t differing;
    std::string names;
  };
  const Case cases[] = {
      {"every function off", {sincosf_up, atanf_up, atan2f_up, pow_up}, kProbes,
       "sincosf, atanf, atan2f, pow"},
      {"sincosf and atan2f off", {sincosf_up, c.atanf, atan2f_up, c.pow},
       static_cast<uint32_t>(kSincosfProbeCount + kAtan2fProbeCount), "sincosf, atan2f"},
      {"pow off", {c.sincosf, c.atanf, c.atan2f, pow_up}, static_cast<uint32_t>(kPowProbeCount),
       "pow"},
      {"atanf off", {c.sincosf, atanf_up, c.atan2f, c.pow},
       static_cast<uint32_t>(kAtanfProbeCount), "atanf"},
      // The probes hold sin(+0) = +0 and sin(-0) = -0.
      {"sign of a zero sine", {sincosf_other_zero, c.atanf, c.atan2f, c.pow}, 2, "sincosf"},
  };
  for (const Case& k : cases) {
    const MathProbe probe = probe_math_functions(k.functions);
    EXPECT_EQ(probe.probes, kProbes) << k.what;
    EXPECT_EQ(probe.differing, k.differing) << k.what;
    EXPECT_EQ(probe.differing_functions(), k.names) << k.what;
  }
}

// The reference library is not correctly rounded; the probes hold inputs
// where that shows, for each float function, but agree on most.
TEST(MathProbe, CorrectlyRoundedFunctionsDiffer) {
  const MathFunctions c = c_math_functions();
  struct Case {
    const char* name;
    MathFunctions functions;
    size_t count;
  };
  const Case cases[] = {
      {"sincosf", {rounded_sincosf, c.atanf, c.atan2f, c.pow}, kSincosfProbeCount},
      {"atanf", {c.sincosf, rounded_atanf, c.atan2f, c.pow}, kAtanfProbeCount},
      {"atan2f", {c.sincosf, c.atanf, rounded_atan2f, c.pow}, kAtan2fProbeCount},
  };
  for (const Case& k : cases) {
    const MathProbe probe = probe_math_functions(k.functions);
    EXPECT_GE(probe.differing, 8u) << k.name;
    EXPECT_LT(probe.differing, k.count / 2) << k.name;
    EXPECT_EQ(probe.differing_functions(), k.name);
  }
}

// The correctly rounded functions are what they claim on every probe: their
// single rounding from long double cannot go the wrong way there.
TEST(MathProbe, RoundedFunctionsRoundUnambiguouslyOnEveryProbe) {
  auto f = [](uint32_t bits) { return std::bit_cast<float>(bits); };
  for (size_t i = 0; i < kSincosfProbeCount; ++i) {
    const float x = f(kSincosfProbes[i].x);
    EXPECT_TRUE(rounds_unambiguously(sinl(x))) << x;
    EXPECT_TRUE(rounds_unambiguously(cosl(x))) << x;
  }
  for (size_t i = 0; i < kAtanfProbeCount; ++i) {
    const float x = f(kAtanfProbes[i].x);
    EXPECT_TRUE(rounds_unambiguously(atanl(x))) << x;
  }
  for (size_t i = 0; i < kAtan2fProbeCount; ++i) {
    const float y = f(kAtan2fProbes[i].y), x = f(kAtan2fProbes[i].x);
    EXPECT_TRUE(rounds_unambiguously(atan2l(y, x))) << y << ", " << x;
  }
}

TEST(MathProbe, RoundsUnambiguouslyOnlyAwayFromHalfway) {
  const long double one = 1.0L;
  // 1 + 2^-24 lies halfway between 1 and the next float; a long double ulp
  // there is 2^-63.
  const long double half_ulp = 0x1p-24L;
  EXPECT_TRUE(rounds_unambiguously(one));
  EXPECT_FALSE(rounds_unambiguously(one + half_ulp));
  EXPECT_FALSE(rounds_unambiguously(one + half_ulp + 0x1p-62L));
  EXPECT_TRUE(rounds_unambiguously(one + half_ulp + 0x1p-50L));
}

}  // namespace
}  // namespace torvanel::brambolt
