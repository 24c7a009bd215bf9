// Six-decimal float text: format_fixed6 against std::to_chars on the floats
// of placement lines.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "torvanel/common/fixed6.hpp"

namespace torvanel::common {
namespace {

// The eight floats of 4096 placements: position in the landblock (0-192),
// terrain height (0-500), a turn about the vertical axis as a quaternion
// (w, 0, 0, z; w and z in -1..1) and a scale (0.5-2).
std::vector<float> placement_floats() {
  std::mt19937 random(1);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  std::vector<float> values;
  for (int i = 0; i < 4096; ++i) {
    const float heading = uniform(0.0f, 2.0f * std::numbers::pi_v<float>);
    values.insert(values.end(), {uniform(0.0f, 192.0f), uniform(0.0f, 192.0f), uniform(0.0f, 500.0f),
                                 std::cos(heading / 2), 0.0f, 0.0f, std::sin(heading / 2),
                                 uniform(0.5f, 2.0f)});
  }
  return values;
}

void BM_FormatFixed6(benchmark::State& state) {
  const std::vector<float> values = placement_floats();
  char text[kFixed6MaxChars];
  for (auto _ : state) {
    for (float value : values) {
      benchmark::DoNotOptimize(format_fixed6(text, value));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_FormatFixed6);

void BM_ToChars(benchmark::State& state) {
  const std::vector<float> values = placement_floats();
  char text[kFixed6MaxChars];
  for (auto _ : state) {
    for (float value : values) {
      benchmark::DoNotOptimize(
          std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_ToChars);

}  // namespace
}  // namespace torvanel::common
