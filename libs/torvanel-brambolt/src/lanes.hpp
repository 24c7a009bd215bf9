#pragma once

// The vector type of the engine's loops that work on four floats at a
// time, and the few lane shuffles and tests they use.

#include <xmmintrin.h>

#include <bit>
#include <cstdint>

namespace torvanel::brambolt {

// Four single-precision lanes. Each operation works lane by lane with the
// rounding of the scalar one, so vectorised code gives the scalar results.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int32_t __attribute__((vector_size(16)));

inline Lanes splat(float v) { return Lanes{v, v, v, v}; }

// The lanes in the order 1, 0, 3, 2 and in the order 2, 3, 0, 1.
inline Lanes swap_pairs(Lanes v) {
  const __m128 m = std::bit_cast<__m128>(v);
  return std::bit_cast<Lanes>(_mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
}

inline Lanes swap_halves(Lanes v) {
  const __m128 m = std::bit_cast<__m128>(v);
  return std::bit_cast<Lanes>(_mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
}

// The lanes of `m` set, as bits 0-3 (lane 0 in bit 0).
inline unsigned lane_bits(LaneMask m) {
  return static_cast<unsigned>(_mm_movemask_ps(std::bit_cast<__m128>(m)));
}

}  // namespace torvanel::brambolt
