// Writes the seed corpus of fuzz_manifest into the directory argv[1]:
// manifests as the bake writes them, in both modes and with the extremes of
// the Region id and the counts.
#include <cstdint>
#include <string>
#include <vector>

#include "seed_corpus.hpp"
#include "torvanel/bake/manifest.hpp"

namespace {

using torvanel::brambolt::BakeMode;

// Names each manifest manifest_<n> in order.
void add(Seeds& seeds, uint32_t region, uint64_t baked, uint64_t skipped, BakeMode mode) {
  const std::string text = torvanel::bake::format_manifest(
      "3f5a0c4b9e2d17f8a6b3c0d9e8f7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d19c21",
      "a07b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f44e0",
      "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", region, baked, skipped,
      mode);
  seeds.emplace_back("manifest_" + std::to_string(seeds.size()),
                     std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
  Seeds seeds;
  add(seeds, 0x13000000, 64, 0, BakeMode::AceCompat);
  add(seeds, 0x13000000, 0, 65025, BakeMode::Strict);
  add(seeds, 0xFFFFFFFF, UINT64_MAX, UINT64_MAX, BakeMode::AceCompat);
  return write_seed_corpus(argc, argv, seeds);
}
