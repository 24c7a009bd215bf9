#pragma once

// The vector type of the engine's loops that work on four floats at a
// time, and the few lane shuffles they use.

#include <xmmintrin.h>

#include <bit>

namespace torvanel::brambolt {

// Four single-precision lanes. Each operation works lane by lane with the
// rounding of the scalar one, so vectorised code gives the scalar results.
using Lanes = float __attribute__((vector_size(16)));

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

}  // namespace torvanel::brambolt
