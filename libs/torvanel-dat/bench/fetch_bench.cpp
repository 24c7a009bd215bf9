// Fetching records from an open archive: 256-byte blocks (a cell archive's)
// and records of a landblock's size, their chains laid one block after
// another as archive writers lay them, or scattered so that every block is
// read by itself.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "torvanel/dat/database.hpp"
#include "torvanel/writer/archive_writer.hpp"

namespace {

using torvanel::writer::ChainLayout;

constexpr uint32_t kRecords = 256;
constexpr size_t kRecordSize = 2200;

void fetch(benchmark::State& state, ChainLayout layout) {
  torvanel::writer::ArchiveWriter w(256);
  std::vector<uint8_t> bytes(kRecordSize);
  for (uint32_t id = 1; id <= kRecords; ++id) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(id * 31 + i);
    w.add(id, bytes, {.layout = layout});
  }
  auto db = torvanel::writer::open_image(std::move(w).finish());
  if (!db) {
    state.SkipWithError("archive did not open");
    return;
  }
  uint32_t id = 0;
  for (auto _ : state) {
    auto record = db->get_file(id % kRecords + 1);
    ++id;
    if (!record) {
      state.SkipWithError("fetch failed");
      break;
    }
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRecordSize));
}

void BM_FetchContiguousChain(benchmark::State& state) { fetch(state, ChainLayout::Contiguous); }
BENCHMARK(BM_FetchContiguousChain);

void BM_FetchScatteredChain(benchmark::State& state) { fetch(state, ChainLayout::Scattered); }
BENCHMARK(BM_FetchScatteredChain);

}  // namespace
