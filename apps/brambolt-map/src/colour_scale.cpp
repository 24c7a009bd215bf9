/*
 * Maps a fraction t to a colour by clamping it and blending linearly between the two neighbouring
 * anchors of a nine-colour table.
 */
#include "colour_scale.hpp"

#include <array>
#include <algorithm>
#include <cmath>

namespace torvanel::map {
namespace {

// Viridis at t = 0, 1/8, ..., 1.
constexpr std::array<Rgb, 9> kAnchors{{
    {0x44, 0x01, 0x54},
    {0x47, 0x2c, 0x7a},
    {0x3b, 0x51, 0x8b},
    {0x2c, 0x71, 0x8e},
    {0x21, 0x90, 0x8d},
    {0x27, 0xad, 0x81},
    {0x5c, 0xc8, 0x63},
    {0xaa, 0xdc, 0x32},
    {0xfd, 0xe7, 0x25},
}};

// Rounds to the nearest integer. The result stays within [a, b] as long as f is in [0, 1].
uint8_t mix(uint8_t a, uint8_t b, double f) {
  return static_cast<uint8_t>(std::lround(a + (b - a) * f));
}

}  // namespace

Rgb viridis(double t) {
  // Written as !(t > 0) so that NaN, for which every comparison is false, also becomes 0.
  if (!(t > 0)) t = 0;
  if (t > 1) t = 1;
  // This gives eight spans: t = 0.3 gives at = 2.4, so i = 2, f = 0.4 and a blend of anchors 2 and
  // 3.
  const double at = t * (kAnchors.size() - 1);
  // At t = 1, at is 8, and i is clamped to 7 so that i + 1 stays in the table. f is then 1, which
  // gives the last anchor exactly.
  const size_t i = std::min(static_cast<size_t>(at), kAnchors.size() - 2);
  const double f = at - static_cast<double>(i);
  const Rgb& a = kAnchors[i];
  const Rgb& b = kAnchors[i + 1];
  return {mix(a.r, b.r, f), mix(a.g, b.g, f), mix(a.b, b.b, f)};
}

}  // namespace torvanel::map
