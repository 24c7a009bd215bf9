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

// The scans below compare a block's sixteen boxes sixteen, eight or four
// at a time; each returns the index of the first box that `q` meets, or
// 16 * count when there is none. Comparisons only: no lane rounds
// anything, so the width changes no result.

// With sixteen lanes at once, where the processor has them.
[[gnu::target("avx512f")]] size_t scan_sixteen_wide(const Obstacles::Block* blocks, size_t count,
                                                    const Query& q) {
  const __m512 max_x = _mm512_set1_ps(q.max_x), max_y = _mm512_set1_ps(q.max_y);
  const __m512 neg_min_x = _mm512_set1_ps(q.neg_min_x), neg_min_y = _mm512_set1_ps(q.neg_min_y);
  for (size_t i = 0; i < count; ++i) {
    const Obstacles::Block& b = blocks[i];
    const unsigned apart_lanes =
        _mm512_cmp_ps_mask(_mm512_load_ps(b.min_x), max_x, _CMP_GT_OQ) |
        _mm512_cmp_ps_mask(_mm512_load_ps(b.min_y), max_y, _CMP_GT_OQ) |
        _mm512_cmp_ps_mask(_mm512_load_ps(b.neg_max_x), neg_min_x, _CMP_GT_OQ) |
        _mm512_cmp_ps_mask(_mm512_load_ps(b.neg_max_y), neg_min_y, _CMP_GT_OQ);
    if (apart_lanes != 0xFFFF) return 16 * i + static_cast<size_t>(std::countr_one(apart_lanes));
  }
  return 16 * count;
}

// With eight lanes at once, where the processor has them.
[[gnu::target("avx")]] size_t scan_eight_wide(const Obstacles::Block* blocks, size_t count,
                                              const Query& q) {
  const __m256 max_x = _mm256_set1_ps(q.max_x), max_y = _mm256_set1_ps(q.max_y);
  const __m256 neg_min_x = _mm256_set1_ps(q.neg_min_x), neg_min_y = _mm256_set1_ps(q.neg_min_y);
  for (size_t i = 0; i < count; ++i) {
    const Obstacles::Block& b = blocks[i];
    unsigned apart_lanes = 0;
    for (size_t at = 0; at < Obstacles::kBlockBoxes; at += 8) {
      const __m256 apart = _mm256_or_ps(
          _mm256_or_ps(_mm256_cmp_ps(_mm256_load_ps(b.min_x + at), max_x, _CMP_GT_OQ),
                       _mm256_cmp_ps(_mm256_load_ps(b.min_y + at), max_y, _CMP_GT_OQ)),
          _mm256_or_ps(_mm256_cmp_ps(_mm256_load_ps(b.neg_max_x + at), neg_min_x, _CMP_GT_OQ),
                       _mm256_cmp_ps(_mm256_load_ps(b.neg_max_y + at), neg_min_y, _CMP_GT_OQ)));
      apart_lanes |= static_cast<unsigned>(_mm256_movemask_ps(apart)) << at;
    }
    if (apart_lanes != 0xFFFF) return 16 * i + static_cast<size_t>(std::countr_one(apart_lanes));
  }
  return 16 * count;
}

// With four lanes at a time, on every x86-64 processor.
size_t scan_four_wide(const Obstacles::Block* blocks, size_t count, const Query& q) {
  const __m128 max_x = _mm_set1_ps(q.max_x), max_y = _mm_set1_ps(q.max_y);
  const __m128 neg_min_x = _mm_set1_ps(q.neg_min_x), neg_min_y = _mm_set1_ps(q.neg_min_y);
  for (size_t i = 0; i < count; ++i) {
    const Obstacles::Block& b = blocks[i];
    unsigned apart_lanes = 0;
    for (size_t at = 0; at < Obstacles::kBlockBoxes; at += 4) {
      const __m128 apart =
          _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(b.min_x + at), max_x),
                              _mm_cmpgt_ps(_mm_load_ps(b.min_y + at), max_y)),
                    _mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(b.neg_max_x + at), neg_min_x),
                              _mm_cmpgt_ps(_mm_load_ps(b.neg_max_y + at), neg_min_y)));
      apart_lanes |= static_cast<unsigned>(_mm_movemask_ps(apart)) << at;
    }
    if (apart_lanes != 0xFFFF) return 16 * i + static_cast<size_t>(std::countr_one(apart_lanes));
  }
  return 16 * count;
}

}  // namespace

Obstacles::Width Obstacles::widest_available() {
  static const Width widest = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx") == 0) return Width::kFour;
    return __builtin_cpu_supports("avx512f") != 0 ? Width::kSixteen : Width::kEight;
  }();
  return widest;
}

bool Obstacles::available(Width width) {
  return static_cast<int>(width) <= static_cast<int>(widest_available());
}

size_t Obstacles::first_overlap(const Footprint& box) const {
  const Query q{box.max_x, box.max_y, -box.min_x, -box.min_y};
  // Only the last block has lanes past the last box, and they all hold the
  // same zero box: a hit in them is first at an index from size() on,
  // which reads as no overlap.
  size_t first = 0;
  switch (width_) {
    case Width::kFour: first = scan_four_wide(blocks_.data(), blocks_.size(), q); break;
    case Width::kEight: first = scan_eight_wide(blocks_.data(), blocks_.size(), q); break;
    case Width::kSixteen: first = scan_sixteen_wide(blocks_.data(), blocks_.size(), q); break;
  }
  return std::min(first, count_);
}

}  // namespace torvanel::brambolt
