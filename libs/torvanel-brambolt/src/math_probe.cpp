#include "torvanel/brambolt/math_probe.hpp"

#include <math.h>

#include <bit>
#include <cstddef>

#include "math_probe_table.hpp"

namespace torvanel::brambolt {
namespace {

// A probe input read so that the compiler cannot know it: a call of a math
// function on a known constant may be evaluated at compile time, with the
// compiler's own (correctly rounded) arithmetic instead of the library's.
template <class T>
T opaque(const T& bits) {
  const volatile T* at = &bits;
  return *at;
}

float float_of(const uint32_t& bits) { return std::bit_cast<float>(opaque(bits)); }
double double_of(const uint64_t& bits) { return std::bit_cast<double>(opaque(bits)); }

uint32_t bits_of(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t bits_of(double d) { return std::bit_cast<uint64_t>(d); }

// Counts the probes of `table` on which `differs` holds; true when any does.
template <class Probe, class Differs>
bool count_differing(const Probe* table, size_t count, Differs differs, MathProbe& probe) {
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    ++probe.probes;
    if (differs(table[i])) {
      ++probe.differing;
      any = true;
    }
  }
  return any;
}

}  // namespace

MathFunctions c_math_functions() { return {&::sincosf, &::atanf, &::atan2f, &::pow}; }

std::string MathProbe::differing_functions() const {
  std::string names;
  auto add = [&names](bool differs, const char* name) {
    if (!differs) return;
    if (!names.empty()) names += ", ";
    names += name;
  };
  add(sincosf_differs, "sincosf");
  add(atanf_differs, "atanf");
  add(atan2f_differs, "atan2f");
  add(pow_differs, "pow");
  return names;
}

MathProbe probe_math_functions(const MathFunctions& functions) {
  MathProbe probe;
  probe.sincosf_differs = count_differing(
      kSincosfProbes, kSincosfProbeCount,
      [&](const SincosfProbe& p) {
        float sin_x, cos_x;
        functions.sincosf(float_of(p.x), &sin_x, &cos_x);
        return bits_of(sin_x) != p.sin || bits_of(cos_x) != p.cos;
      },
      probe);
  probe.atanf_differs = count_differing(
      kAtanfProbes, kAtanfProbeCount,
      [&](const AtanfProbe& p) { return bits_of(functions.atanf(float_of(p.x))) != p.atan; },
      probe);
  probe.atan2f_differs = count_differing(
      kAtan2fProbes, kAtan2fProbeCount,
      [&](const Atan2fProbe& p) {
        return bits_of(functions.atan2f(float_of(p.y), float_of(p.x))) != p.atan2;
      },
      probe);
  probe.pow_differs = count_differing(
      kPowProbes, kPowProbeCount,
      [&](const PowProbe& p) {
        return bits_of(functions.pow(double_of(p.x), double_of(p.y))) != p.pow;
      },
      probe);
  return probe;
}

}  // namespace torvanel::brambolt
