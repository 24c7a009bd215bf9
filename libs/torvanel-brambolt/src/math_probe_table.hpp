#pragma once

#include <cstddef>
#include <cstdint>

// The probe values of the C math library check and the reference library's
// results for them, every float and double as its bit pattern. Defined in
// math_probe_table.cpp, which scripts/gen-math-probe-table writes.

namespace torvanel::brambolt {

struct SincosfProbe {
  uint32_t x, sin, cos;
};

struct AtanfProbe {
  uint32_t x, atan;
};

struct Atan2fProbe {
  uint32_t y, x, atan2;
};

struct PowProbe {
  uint64_t x, y, pow;
};

extern const SincosfProbe kSincosfProbes[];
extern const size_t kSincosfProbeCount;
extern const AtanfProbe kAtanfProbes[];
extern const size_t kAtanfProbeCount;
extern const Atan2fProbe kAtan2fProbes[];
extern const size_t kAtan2fProbeCount;
extern const PowProbe kPowProbes[];
extern const size_t kPowProbeCount;

}  // namespace torvanel::brambolt
