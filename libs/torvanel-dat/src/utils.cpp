/*
 * Decodes length-prefixed strings and packed integers from the reader. read_pstring reads a 1-, 2-
 * or 4-byte length and then that many bytes, and decode_text converts them to UTF-8 by their
 * leading bytes: a UTF-8 marker leads to a lossy UTF-8 pass, either UTF-16 marker to the UTF-16
 * decoder, and anything else to windows-1252. read_compressed_u32 takes 1, 2 or 4 bytes chosen by
 * the top bits of the first.
 */
#include "torvanel/dat/utils.hpp"

#include <array>

#include "torvanel/common/utf8.hpp"

namespace torvanel::dat {
namespace {

using common::BinReadError;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Encodes one code point as 1 to 4 bytes by range; for example 0x20AC is below 0x10000 and becomes
// E2 82 AC. Nothing here rejects surrogate values, and the callers shown pass none.
void append_code_point(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The WHATWG UTF-16 decoder: a lone surrogate becomes U+FFFD, and an odd
// final byte (or a lead surrogate pending at the end) one more U+FFFD.
std::string decode_utf16(const uint8_t* p, size_t n, bool big_endian) {
  std::string out;
  // Reserves 3 bytes per 2-byte unit, the most one unit produces on its own.
  out.reserve(n + n / 2);
  uint32_t lead = 0;  // a pending lead surrogate, 0 when none
  for (size_t i = 0; i + 1 < n; i += 2) {
    // In little-endian order the bytes 0x41 0x00 form the unit 0x0041.
    const uint32_t unit = big_endian ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i]);
    const bool is_lead = unit >= 0xD800 && unit <= 0xDBFF;
    const bool is_trail = unit >= 0xDC00 && unit <= 0xDFFF;
    // A pending lead followed by anything but a trail gives one U+FFFD, and the current unit is
    // then handled as if no lead were pending.
    if (lead != 0) {
      if (is_trail) {
        // For example, lead D83D and trail DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        append_code_point(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        lead = 0;
        continue;
      }
      out += kReplacement;
      lead = 0;
    }
    if (is_lead) {
      lead = unit;
    } else if (is_trail) {
      out += kReplacement;
    } else {
      append_code_point(out, unit);
    }
  }
  if (lead != 0 || n % 2 != 0) out += kReplacement;
  return out;
}

// windows-1252 for 0x80-0x9F; every other byte is its own code point.
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D are the C1 controls of the same value.
constexpr std::array<uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string decode_windows1252(const uint8_t* p, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = p[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if (b < 0xA0) {
      // Bytes 0x80 to 0x9F index the table from 0, so 0x80 maps to kWindows1252High[0]; bytes from
      // 0xA0 up keep their own value as the code point.
      append_code_point(out, kWindows1252High[b - 0x80]);
    } else {
      append_code_point(out, b);
    }
  }
  return out;
}

}  // namespace

common::ReadResult<std::string> read_pstring(common::Reader& r, unsigned width) {
  uint32_t length;
  switch (width) {
    case 1: {
      TV_TRY(length, r.u8());
      break;
    }
    case 2: {
      TV_TRY(length, r.u16());
      break;
    }
    case 4: {
      TV_TRY(length, r.u32());
      break;
    }
    // Any other width fails before a length or any text is read.
    default:
      return std::unexpected(
          BinReadError::assertion("Unsupported PString length size", r.position()));
  }
  TV_TRY(auto text, r.bytes(length));
  return decode_text(text);
}

common::ReadResult<uint32_t> read_compressed_u32(common::Reader& r) {
  TV_TRY(uint32_t b0, r.u8());
  // Bit 7 clear: a single byte, value 0 to 127.
  if ((b0 & 0x80) == 0) return b0;
  TV_TRY(uint32_t b1, r.u8());
  // Bit 6 clear: two bytes, the first's low 6 bits as the high byte; 0x81 0x02 gives 0x0102.
  if ((b0 & 0x40) == 0) return (b0 & 0x3F) << 8 | b1;
  // Both top bits set: b0 and b1 form the high half and a u16 in the reader's byte order the low
  // half, 30 bits in all.
  TV_TRY(uint32_t low, r.u16());
  return (b0 & 0x3F) << 24 | b1 << 16 | low;
}

common::ReadResult<std::vector<uint32_t>> read_smart_vec(common::Reader& r) {
  TV_TRY(uint32_t count, read_compressed_u32(r));
  // Elements are plain u32s, 4 bytes each for the reservation cap.
  return common::read_list<uint32_t>(r, count, 4, [](common::Reader& in) { return in.u32(); });
}

std::string decode_text(std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  const size_t n = bytes.size();
  // The marker bytes are dropped before decoding; with no marker the whole span is decoded.
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    return common::utf8_lossy({reinterpret_cast<const char*>(p + 3), n - 3});
  }
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return decode_utf16(p + 2, n - 2, false);
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return decode_utf16(p + 2, n - 2, true);
  return decode_windows1252(p, n);
}

// Exposes the common lossy UTF-8 conversion under this namespace.
std::string utf8_lossy(std::string_view bytes) { return common::utf8_lossy(bytes); }

}  // namespace torvanel::dat
