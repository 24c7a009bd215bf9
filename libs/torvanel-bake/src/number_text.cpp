#include "torvanel/bake/number_text.hpp"

#include <bit>
#include <charconv>
#include <cstring>

namespace torvanel::bake {

void append_fixed6(std::string& out, float value) {
  char text[kFixed6TextMaxChars];
  out.append(text, write_fixed6(text, value));
}

char* write_hex8(char* out, uint32_t value) {
  static_assert(std::endian::native == std::endian::little);
  // The eight nibbles spread to one per byte of a little-endian word, the
  // most significant in the lowest byte: the bytes in text order, then
  // each byte to 16 bits, then each byte's high nibble before its low one.
  uint64_t nibbles = std::byteswap(value);
  nibbles = (nibbles | nibbles << 16) & 0x0000'FFFF'0000'FFFF;
  nibbles = (nibbles | nibbles << 8) & 0x00FF'00FF'00FF'00FF;
  nibbles = (nibbles >> 4 & 0x000F'000F'000F'000F) | (nibbles & 0x000F'000F'000F'000F) << 8;
  // Each byte n <= 15 becomes '0' + n, and 'A' + (n - 10) = '0' + n + 7
  // for n >= 10, exactly the bytes where n + 6 reaches bit 4. No byte
  // carries into the next: n + 6 <= 21 and '0' + 15 + 7 < 256.
  const uint64_t letters = (nibbles + 0x0606'0606'0606'0606) >> 4 & 0x0101'0101'0101'0101;
  const uint64_t text = nibbles + 0x3030'3030'3030'3030 + letters * 7;
  std::memcpy(out, &text, kHex8Chars);
  return out + kHex8Chars;
}

void append_hex8(std::string& out, uint32_t value) {
  char text[kHex8Chars];
  out.append(text, write_hex8(text, value));
}

char* write_decimal(char* out, uint32_t value) {
  // One digit, as a placement's source cell always is.
  if (value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  return std::to_chars(out, out + kDecimalMaxChars, value).ptr;
}

void append_decimal(std::string& out, uint32_t value) {
  char text[kDecimalMaxChars];
  out.append(text, write_decimal(text, value));
}

}  // namespace torvanel::bake
