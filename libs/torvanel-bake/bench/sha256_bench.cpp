// The SHA-256 of one landblock's placement file, as each is hashed for its
// sidecar and the run index.

#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "torvanel/bake/sha256.hpp"

namespace torvanel::bake {
namespace {

// About the size of an average placement file of a whole-world bake.
constexpr size_t kLandblockFileBytes = 19 * 1024;

void BM_Sha256HexOfALandblockFile(benchmark::State& state) {
  const std::string file(kLandblockFileBytes, 'x');
  for (auto _ : state) {
    Result<std::string> hex = sha256_hex(file);
    if (!hex) state.SkipWithError("digest failed");
    benchmark::DoNotOptimize(hex);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_Sha256HexOfALandblockFile);

// The digest's own cost, on a text far shorter than the hash's block.
void BM_Sha256HexOfAShortText(benchmark::State& state) {
  const std::string text = "0x0000.scenery.jsonl";
  for (auto _ : state) {
    Result<std::string> hex = sha256_hex(text);
    if (!hex) state.SkipWithError("digest failed");
    benchmark::DoNotOptimize(hex);
  }
}
BENCHMARK(BM_Sha256HexOfAShortText);

}  // namespace
}  // namespace torvanel::bake
