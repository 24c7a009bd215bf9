// Writes the seed corpus of fuzz_run_index into the directory argv[1]: run
// indexes as the bake writes them, empty, of one file and of several in
// list order.
#include <cstdint>
#include <string>
#include <vector>

#include "seed_corpus.hpp"
#include "torvanel/bake/run_index.hpp"

namespace {

constexpr const char* kHashes[] = {
    "3f5a0c4b9e2d17f8a6b3c0d9e8f7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d19c21",
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
};

// Names each index run_index_<n> in order.
void add(Seeds& seeds, const std::vector<uint16_t>& landblocks) {
  torvanel::bake::RunIndex index;
  for (size_t i = 0; i < landblocks.size(); ++i) index.add(landblocks[i], kHashes[i % 2]);
  const std::string text = index.text();
  seeds.emplace_back("run_index_" + std::to_string(seeds.size()),
                     std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
  Seeds seeds;
  add(seeds, {});
  add(seeds, {0xA9B4});
  add(seeds, {0xA9B5, 0x0000, 0xFFFF, 0xA9B4});
  return write_seed_corpus(argc, argv, seeds);
}
