// Prints the probe table of the C math library check (math_probe_table.cpp
// of the engine): inputs drawn from the ranges the bake feeds sincosf, atanf,
// atan2f and pow, with this machine's results, all as bit patterns. Built
// and run by scripts/gen-math-probe-table, without optimisation, so that
// every result comes from the C library at run time.
#include <gnu/libc-version.h>
#include <math.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "torvanel/brambolt/noise.hpp"
#include "torvanel/test_support/rounded_math.hpp"

namespace {

using torvanel::brambolt::noise;
using namespace torvanel::test_support;

// The engine's degrees-to-radians factor: 0.0174533f widened.
constexpr double kDegreesToRadians = static_cast<double>(0.0174533f);
// The largest turn a scene object may have, in degrees.
constexpr double kLargestRotation = 360.0;
// The largest slope argument: heights up to 2048 apart over a 24-unit cell
// in both directions.
constexpr float kLargestSlope = 128.0f;

// The i-th hash of stream `salt` (a 32-bit finaliser): the probes' noise.
uint32_t hash(uint32_t salt, uint32_t i) {
  uint32_t x = i * 0x9E3779B9u + salt * 0x85EBCA6Bu;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

double unit(uint32_t salt, uint32_t i) { return noise(hash(salt, i)); }

// The largest noise value, a hair below 1.
const double kLargestNoise = noise(0xFFFFFFFFu);

// A heading as the engine computes it from a rotation range and a noise value.
float heading(double rotation, double n) {
  return static_cast<float>((rotation * n) * kDegreesToRadians);
}

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }

[[noreturn]] void fail(const char* what, float x) {
  std::fprintf(stderr, "gen-math-probe-table: %s of %a rounds ambiguously in long double\n", what,
               static_cast<double>(x));
  std::exit(1);
}

// Whether a correctly rounded sincosf differs from this machine's at x.
bool sincosf_misrounds(float x) {
  if (!rounds_unambiguously(sinl(x))) fail("sin", x);
  if (!rounds_unambiguously(cosl(x))) fail("cos", x);
  float s, c, rs, rc;
  sincosf(x, &s, &c);
  rounded_sincosf(x, &rs, &rc);
  return bits(s) != bits(rs) || bits(c) != bits(rc);
}

bool atanf_misrounds(float x) {
  if (!rounds_unambiguously(atanl(x))) fail("atan", x);
  return bits(atanf(x)) != bits(rounded_atanf(x));
}

struct YX {
  float y, x;
};

bool atan2f_misrounds(YX a) {
  if (!rounds_unambiguously(atan2l(a.y, a.x))) fail("atan2", a.y);
  return bits(atan2f(a.y, a.x)) != bits(rounded_atan2f(a.y, a.x));
}

// Appends to `out` the first `count` values of `draw(i)`, i = 0, 1, ...,
// on which `misrounds` holds: inputs where this machine's results are not
// correctly rounded, so that a correctly rounded library shows.
template <class T, class Draw, class Misrounds>
void add_misrounded(std::vector<T>& out, size_t count, Draw draw, Misrounds misrounds) {
  size_t found = 0;
  for (uint32_t i = 0; found < count && i < (1u << 24); ++i) {
    const T v = draw(i);
    if (misrounds(v)) {
      out.push_back(v);
      ++found;
    }
  }
  if (found < count) {
    std::fprintf(stderr, "gen-math-probe-table: only %zu misrounded values found\n", found);
    std::exit(1);
  }
}

// Object headings and their halves (the quaternion's angle), from every
// rotation range up to the largest; building headings, twice the angle of
// a unit quaternion, anywhere in [-2 pi, 2 pi].
std::vector<float> sincosf_inputs() {
  const float two_pi = static_cast<float>(2 * M_PI);
  std::vector<float> in = {0.0f,   -0.0f,   heading(kLargestRotation, kLargestNoise),
                           two_pi, -two_pi, static_cast<float>(M_PI),
                           -static_cast<float>(M_PI)};
  in.push_back(in[2] * 0.5f);
  for (uint32_t i = 0; i < 48; ++i) {
    const double rotation = i < 32 ? kLargestRotation : 10.0 + 170.0 * unit(1, i);
    const float h = heading(rotation, unit(2, i));
    in.push_back(h);
    in.push_back(h * 0.5f);
  }
  for (uint32_t i = 0; i < 32; ++i) {
    in.push_back(static_cast<float>((unit(3, i) * 2.0 - 1.0) * (2 * M_PI)));
  }
  add_misrounded(in, 8, [](uint32_t i) { return heading(kLargestRotation, unit(4, i)); },
                 sincosf_misrounds);
  add_misrounded(in, 8, [](uint32_t i) { return heading(kLargestRotation, unit(5, i)) * 0.5f; },
                 sincosf_misrounds);
  return in;
}

// Slope arguments: the length of a height gradient, mostly gentle.
std::vector<float> atanf_inputs() {
  std::vector<float> in = {0.0f, 1.0f, kLargestSlope, 0x1p-20f};
  for (uint32_t i = 0; i < 32; ++i) in.push_back(static_cast<float>(2.0 * unit(6, i)));
  for (uint32_t i = 0; i < 16; ++i) {
    in.push_back(static_cast<float>(2.0 * pow(kLargestSlope / 2.0, unit(7, i))));
  }
  add_misrounded(
      in, 8, [](uint32_t i) { return static_cast<float>(kLargestSlope * unit(8, i) * unit(9, i)); },
      atanf_misrounds);
  return in;
}

// A unit quaternion's (z, w) about the vertical axis: (sin, cos) of half
// the building's heading, either sign of each.
YX quaternion_zw(uint32_t salt, uint32_t i) {
  const float w = static_cast<float>(unit(salt, i) * 2.0 - 1.0);
  const float z = sqrtf(1.0f - w * w);
  return {(hash(salt + 1, i) & 1) != 0 ? -z : z, w};
}

std::vector<YX> atan2f_inputs() {
  std::vector<YX> in = {{0.0f, 1.0f},  {-0.0f, 1.0f}, {1.0f, 0.0f},   {-1.0f, 0.0f},
                        {0.0f, -1.0f}, {-0.0f, -1.0f}, {0.0f, 0.0f},  {0.70710677f, 0.70710677f}};
  for (uint32_t i = 0; i < 48; ++i) in.push_back(quaternion_zw(10, i));
  add_misrounded(in, 8, [](uint32_t i) { return quaternion_zw(12, i); }, atan2f_misrounds);
  return in;
}

struct PowArgs {
  double x, y;
};

// Scale ratios max_scale / min_scale of float scales (either may be the
// larger) to the power of a noise value.
std::vector<PowArgs> pow_inputs() {
  auto ratio = [](float max_scale, float min_scale) {
    return static_cast<double>(max_scale) / static_cast<double>(min_scale);
  };
  std::vector<PowArgs> in = {{ratio(1.3f, 0.8f), 0.0},
                             {ratio(1.3f, 0.8f), kLargestNoise},
                             {ratio(2.0f, 1.0f), kLargestNoise},
                             {ratio(0.5f, 2.0f), kLargestNoise},
                             {1.0, 0.5}};
  for (uint32_t i = 0; i < 56; ++i) {
    const float min_scale = static_cast<float>(0.25 + 1.75 * unit(13, i));
    const float max_scale = static_cast<float>(min_scale * (0.5 + 3.5 * unit(14, i)));
    in.push_back({ratio(max_scale, min_scale), unit(15, i)});
  }
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  const char* system = argc > 1 ? argv[1] : "this system";
  std::printf(
      "// Generated by scripts/gen-math-probe-table from the C math library of\n"
      "// glibc %s (%s):\n"
      "// the reference results of the math probe. Do not edit.\n"
      "#include \"math_probe_table.hpp\"\n\n"
      "namespace torvanel::brambolt {\n",
      gnu_get_libc_version(), system);

  std::printf("\n// x, sinf(x), cosf(x)\nconst SincosfProbe kSincosfProbes[] = {\n");
  size_t count = 0;
  for (float x : sincosf_inputs()) {
    float s, c;
    sincosf(x, &s, &c);
    std::printf("    {0x%08X, 0x%08X, 0x%08X},\n", bits(x), bits(s), bits(c));
    ++count;
  }
  std::printf("};\nconst size_t kSincosfProbeCount = %zu;\n", count);

  std::printf("\n// x, atanf(x)\nconst AtanfProbe kAtanfProbes[] = {\n");
  count = 0;
  for (float x : atanf_inputs()) {
    std::printf("    {0x%08X, 0x%08X},\n", bits(x), bits(atanf(x)));
    ++count;
  }
  std::printf("};\nconst size_t kAtanfProbeCount = %zu;\n", count);

  std::printf("\n// y, x, atan2f(y, x)\nconst Atan2fProbe kAtan2fProbes[] = {\n");
  count = 0;
  for (YX a : atan2f_inputs()) {
    std::printf("    {0x%08X, 0x%08X, 0x%08X},\n", bits(a.y), bits(a.x), bits(atan2f(a.y, a.x)));
    ++count;
  }
  std::printf("};\nconst size_t kAtan2fProbeCount = %zu;\n", count);

  std::printf("\n// x, y, pow(x, y)\nconst PowProbe kPowProbes[] = {\n");
  count = 0;
  for (PowArgs a : pow_inputs()) {
    std::printf("    {0x%016llX, 0x%016llX, 0x%016llX},\n",
                static_cast<unsigned long long>(bits(a.x)),
                static_cast<unsigned long long>(bits(a.y)),
                static_cast<unsigned long long>(bits(pow(a.x, a.y))));
    ++count;
  }
  std::printf("};\nconst size_t kPowProbeCount = %zu;\n\n}  // namespace torvanel::brambolt\n",
              count);
  return 0;
}
