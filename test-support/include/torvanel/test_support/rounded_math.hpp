#pragma once

#include <math.h>

// The single-precision functions the bake takes from the C math library,
// correctly rounded: each evaluated in long double (64-bit significand,
// within an ulp of that) and rounded once to float. That rounding can go
// wrong only where the exact value lies within about 2^-63 of a float
// halfway point, which `rounds_unambiguously` detects. Header only, so that
// a library preloaded into a bake can be built from it alone.

namespace torvanel::test_support {

inline void rounded_sincosf(float x, float* sin_x, float* cos_x) {
  const long double wide = x;
  *sin_x = static_cast<float>(sinl(wide));
  *cos_x = static_cast<float>(cosl(wide));
}

inline float rounded_atanf(float x) { return static_cast<float>(atanl(x)); }

inline float rounded_atan2f(float y, float x) { return static_cast<float>(atan2l(y, x)); }

// Whether rounding `wide`, a long double within an ulp of an exact value,
// to float gives the exact value's correct rounding: `wide` lies more than
// four of its ulps from the nearest halfway point between two floats.
inline bool rounds_unambiguously(long double wide) {
  const float near = static_cast<float>(wide);
  if (!isfinite(near)) return true;
  const float other = static_cast<long double>(near) < wide ? nextafterf(near, INFINITY)
                                                            : nextafterf(near, -INFINITY);
  const long double halfway = (static_cast<long double>(near) + other) / 2;
  const long double ulp = fabsl(nextafterl(wide, INFINITY) - wide);
  return fabsl(wide - halfway) > 4 * ulp;
}

}  // namespace torvanel::test_support
