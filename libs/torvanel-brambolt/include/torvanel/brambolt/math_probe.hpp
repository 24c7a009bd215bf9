#pragma once

#include <cstdint>
#include <string>

// Placements are printed to the last digit of results the C math library
// computes: objects turn by sincosf, slopes are atanf, building headings
// atan2f and scales pow. Libraries differ in the last bit of some results,
// so bakes are reproducible byte for byte only with the same library. The
// probe compares the library a process runs with against the reference one
// (glibc 2.36 on Debian 12, x86-64) on a fixed set of inputs from the ranges
// the bake feeds each function.

namespace torvanel::brambolt {

// The C math library functions placements depend on.
struct MathFunctions {
  void (*sincosf)(float x, float* sin_x, float* cos_x);
  float (*atanf)(float x);
  float (*atan2f)(float y, float x);
  double (*pow)(double x, double y);
};

// The functions of the C library this process runs with, by the very
// symbols the engine calls: whatever replaces those (another library, one
// preloaded) is what a probe of them evaluates.
MathFunctions c_math_functions();

// How probed functions compare with the reference library.
struct MathProbe {
  // Probe values in all, and those on which any result differs in any bit.
  uint32_t probes = 0;
  uint32_t differing = 0;
  bool sincosf_differs = false;
  bool atanf_differs = false;
  bool atan2f_differs = false;
  bool pow_differs = false;

  // The names of the functions that differ, in the order sincosf, atanf,
  // atan2f, pow, separated by ", "; empty when all agree.
  std::string differing_functions() const;
};

// Evaluates `functions` on every probe value, at run time, and compares
// each result's bit pattern with the reference library's (so -0 differs
// from +0, and a NaN agrees only with the very same NaN).
MathProbe probe_math_functions(const MathFunctions& functions = c_math_functions());

}  // namespace torvanel::brambolt
