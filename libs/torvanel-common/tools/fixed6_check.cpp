// fixed6_check LO HI: formats every float whose bit pattern lies in
// [LO, HI) with format_fixed6 and with std::to_chars (fixed, six decimals)
// and compares the bytes. LO and HI are numbers in C notation (0x... for
// hex) up to 0x100000000.
//
// Prints "checked N" on success (exit 0), or, at the first difference,
// "mismatch 0xXXXXXXXX: std::to_chars \"...\" format_fixed6 \"...\""
// (exit 1). Bad arguments exit 2.

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "torvanel/common/fixed6.hpp"

namespace {

std::optional<uint64_t> parse_bound(const char* text) {
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 0);
  if (*text == '\0' || *end != '\0' || errno != 0 || value > (uint64_t{1} << 32)) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<uint64_t> lo, hi;
  if (argc == 3) {
    lo = parse_bound(argv[1]);
    hi = parse_bound(argv[2]);
  }
  if (!lo || !hi || *lo > *hi) {
    std::fprintf(stderr, "usage: fixed6_check LO HI  (bit patterns LO <= bits < HI <= 0x100000000)\n");
    return 2;
  }

  char expected[64];
  char got[torvanel::common::kFixed6MaxChars];
  for (uint64_t bits = *lo; bits < *hi; ++bits) {
    const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
    const char* expected_end =
        std::to_chars(expected, expected + sizeof expected, value, std::chars_format::fixed, 6).ptr;
    const char* got_end = torvanel::common::format_fixed6(got, value);
    const size_t expected_size = expected_end - expected;
    const size_t got_size = got_end - got;
    if (got_size != expected_size || std::memcmp(got, expected, got_size) != 0) {
      std::printf("mismatch 0x%08X: std::to_chars \"%.*s\" format_fixed6 \"%.*s\"\n",
                  static_cast<unsigned>(bits), static_cast<int>(expected_size), expected,
                  static_cast<int>(got_size), got);
      return 1;
    }
  }
  std::printf("checked %llu\n", static_cast<unsigned long long>(*hi - *lo));
  return 0;
}
