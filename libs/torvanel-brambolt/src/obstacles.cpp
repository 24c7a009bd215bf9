#include "obstacles.hpp"

#include <immintrin.h>

#include <algorithm>
#include <bit>

namespace torvanel::brambolt {
namespace {

// The bound of the query each component of a block is compared with.
struct Query {
  float max_x, max_y, neg_min_x, neg_min_y;
};

// With eight lanes at once, where the processor has them. Comparisons only:
// no lane rounds anything, so the width changes no result.
[[gnu::target("avx")]] size_t scan_eight_wide(const Obstacles::Block* blocks, size_t count,
                                              const Query& q) {
  const __m256 max_x = _mm256_set1_ps(q.max_x), max_y = _mm256_set1_ps(q.max_y);
  const __m256 neg_min_x = _mm256_set1_ps(q.neg_min_x), neg_min_y = _mm256_set1_ps(q.neg_min_y);
  for (size_t i = 0; i < count; ++i) {
    const Obstacles::Block& b = blocks[i];
    const __m256 apart = _mm256_or_ps(
        _mm256_or_ps(_mm256_cmp_ps(_mm256_load_ps(b.min_x), max_x, _CMP_GT_OQ),
                     _mm256_cmp_ps(_mm256_load_ps(b.min_y), max_y, _CMP_GT_OQ)),
        _mm256_or_ps(_mm256_cmp_ps(_mm256_load_ps(b.neg_max_x), neg_min_x, _CMP_GT_OQ),
                     _mm256_cmp_ps(_mm256_load_ps(b.neg_max_y), neg_min_y, _CMP_GT_OQ)));
    const unsigned apart_lanes = static_cast<unsigned>(_mm256_movemask_ps(apart));
    if (apart_lanes != 0xFF) return 8 * i + static_cast<size_t>(std::countr_one(apart_lanes));
  }
  return 8 * count;
}

// With four lanes at a time, on every x86-64 processor.
size_t scan_four_wide(const Obstacles::Block* blocks, size_t count, const Query& q) {
  const __m128 max_x = _mm_set1_ps(q.max_x), max_y = _mm_set1_ps(q.max_y);
  const __m128 neg_min_x = _mm_set1_ps(q.neg_min_x), neg_min_y = _mm_set1_ps(q.neg_min_y);
  auto apart_half = [&](const Obstacles::Block& b, size_t half) {
    const size_t at = 4 * half;
    const __m128 apart =
        _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(b.min_x + at), max_x),
                            _mm_cmpgt_ps(_mm_load_ps(b.min_y + at), max_y)),
                  _mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(b.neg_max_x + at), neg_min_x),
                            _mm_cmpgt_ps(_mm_load_ps(b.neg_max_y + at), neg_min_y)));
    return static_cast<unsigned>(_mm_movemask_ps(apart));
  };
  for (size_t i = 0; i < count; ++i) {
    const unsigned apart_lanes = apart_half(blocks[i], 0) | apart_half(blocks[i], 1) << 4;
    if (apart_lanes != 0xFF) return 8 * i + static_cast<size_t>(std::countr_one(apart_lanes));
  }
  return 8 * count;
}

}  // namespace

bool Obstacles::eight_lanes_available() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return available;
}

size_t Obstacles::first_overlap(const Footprint& box) const {
  const Query q{box.max_x, box.max_y, -box.min_x, -box.min_y};
  // Only the last block has lanes past the last box, and they all hold the
  // same zero box: a hit in them is first at an index from size() on,
  // which reads as no overlap.
  const size_t first = eight_lanes_ ? scan_eight_wide(blocks_.data(), blocks_.size(), q)
                                    : scan_four_wide(blocks_.data(), blocks_.size(), q);
  return std::min(first, count_);
}

}  // namespace torvanel::brambolt
