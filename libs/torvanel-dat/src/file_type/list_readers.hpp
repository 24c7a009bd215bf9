#pragma once

// Readers of the repeated parts of records: lists and maps whose length
// comes from a count, and fixed runs of 4-byte words. Storage is reserved
// from the count, capped by what the remaining bytes could hold at the
// given smallest element size, so a corrupt count ends in the end-of-data
// error rather than in a huge allocation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "torvanel/common/flat_map.hpp"
#include "torvanel/common/reader.hpp"
#include "torvanel/common/try.hpp"

namespace torvanel::dat {

template <size_t N>
using Words = std::array<uint32_t, N>;

inline common::ReadResult<uint16_t> read_u16(common::Reader& r) { return r.u16(); }
inline common::ReadResult<uint32_t> read_word(common::Reader& r) { return r.u32(); }

// A u32 count, then that many elements read by `read_one`.
template <class T, class ReadOne>
common::ReadResult<std::vector<T>> read_counted(common::Reader& r, uint64_t min_element_size,
                                                ReadOne&& read_one) {
  TV_TRY(uint32_t count, r.u32());
  return common::read_list<T>(r, count, min_element_size, read_one);
}

// `count` entries of a key read by `read_key` and a value read by
// `read_value`, together at least `min_entry_size` bytes, as a map in
// which a repeated key keeps the later entry.
template <class K, class V, class ReadKey, class ReadValue>
common::ReadResult<common::FlatMap<K, V>> read_map(common::Reader& r, uint64_t count,
                                                   uint64_t min_entry_size, ReadKey&& read_key,
                                                   ReadValue&& read_value) {
  using Entry = std::pair<K, V>;
  TV_TRY(auto entries,
         common::read_list<Entry>(r, count, min_entry_size,
                                  [&](common::Reader& in) -> common::ReadResult<Entry> {
                                    TV_TRY(K key, read_key(in));
                                    TV_TRY(V value, read_value(in));
                                    return Entry{key, std::move(value)};
                                  }));
  return common::FlatMap<K, V>::from_entries(std::move(entries));
}

template <size_t N>
common::ReadResult<Words<N>> read_words(common::Reader& r) {
  Words<N> words;
  for (uint32_t& w : words) {
    TV_TRY(w, r.u32());
  }
  return words;
}

// N words, then the align step.
template <size_t N>
common::ReadResult<Words<N>> read_aligned_words(common::Reader& r) {
  TV_TRY(auto words, read_words<N>(r));
  r.align4();
  return words;
}

}  // namespace torvanel::dat
