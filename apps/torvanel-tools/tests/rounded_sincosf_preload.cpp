// A correctly rounded sincosf in place of the C library's: preloaded into a
// bake, it is the library the math probe must notice.
#include <math.h>

#include "torvanel/test_support/rounded_math.hpp"

extern "C" void sincosf(float x, float* sin_x, float* cos_x) noexcept {
  torvanel::test_support::rounded_sincosf(x, sin_x, cos_x);
}
