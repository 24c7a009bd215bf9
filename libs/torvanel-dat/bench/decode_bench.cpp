// Decoding cost of the largest records a bake reads: a graphics object of
// 10,000 vertices with its polygons and both trees, and a Region.

#include <benchmark/benchmark.h>

#include <vector>

#include "torvanel/dat/file_type/gfx_obj.hpp"
#include "torvanel/dat/file_type/region.hpp"
#include "torvanel/writer/encode_gfx_obj.hpp"
#include "torvanel/writer/encode_region.hpp"

namespace {

using torvanel::common::Vector3;

// Builds a side × side grid of positions 0.5 apart, with heights (7x + 3y) mod 11 from 0 to 10; x
// = 1, y = 2 gives 2. Side 100 gives 10,000 vertices.
std::vector<uint8_t> gfx_obj_record(int side) {
  std::vector<Vector3> positions;
  positions.reserve(static_cast<size_t>(side) * side);
  for (int x = 0; x < side; ++x) {
    for (int y = 0; y < side; ++y) {
      positions.push_back({x * 0.5f, y * 0.5f, static_cast<float>((x * 7 + y * 3) % 11)});
    }
  }
  return torvanel::writer::encode(torvanel::writer::gfx_obj_from_vertices(0x01000001, positions));
}

template <class Record>
void decode(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  // Each iteration decodes the whole record. SkipWithError does not end the loop, hence the break.
  for (auto _ : state) {
    auto record = Record::unpack(bytes);
    if (!record) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(record);
  }
  // Throughput counts the encoded record's bytes once per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_GfxObj10000Vertices(benchmark::State& state) {
  // Static, so the record is encoded once however often the library calls this function.
  static const std::vector<uint8_t> bytes = gfx_obj_record(100);
  decode<torvanel::dat::GfxObj>(state, bytes);
}
BENCHMARK(BM_GfxObj10000Vertices);

void BM_Region(benchmark::State& state) {
  static const std::vector<uint8_t> bytes =
      torvanel::writer::encode(torvanel::writer::full_region(32));
  decode<torvanel::dat::Region>(state, bytes);
}
BENCHMARK(BM_Region);

}  // namespace
