#pragma once

// What the record tests share: byte buffers, the reader's end-of-data
// texts, decoding a structure from the start of some bytes, and the test
// that cuts a whole record short at every byte.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "torvanel/common/reader.hpp"

namespace torvanel::dat {

using Bytes = std::vector<uint8_t>;
using Contexts = std::vector<std::string>;

// The reader's end-of-data causes: a value read piece by piece, and a
// fixed block read as one piece.
inline constexpr const char* kEndOfData = "failed to fill whole buffer";
inline constexpr const char* kEndOfBlock = "not enough bytes in reader";

// A T decoded from the start of `bytes`: a whole record with T::unpack, a
// structure inside a record with T::read from a reader at its first byte.
template <class T>
common::ReadResult<T> decode(std::span<const uint8_t> bytes) {
  if constexpr (requires { T::unpack(bytes); }) {
    return T::unpack(bytes);
  } else {
    common::Reader r(bytes);
    return T::read(r);
  }
}

// "decoded", or the text of the error that decoding a T from `bytes` ends in.
template <class T>
std::string decode_error(std::span<const uint8_t> bytes) {
  auto decoded = decode<T>(bytes);
  return decoded ? "decoded" : decoded.error().text();
}

// How many bytes decoding a T from the start of `bytes` consumes. For a
// structure inside a record, the reader's position after T::read. For a
// whole record, the length of the shortest start of `bytes` that T::unpack
// decodes: a start that decodes decodes alike with any bytes after it, so
// bisection finds it. More than bytes.size() when nothing decodes.
template <class T>
size_t consumed(std::span<const uint8_t> bytes) {
  if constexpr (requires { T::unpack(bytes); }) {
    if (!T::unpack(bytes)) return bytes.size() + 1;
    size_t shortest = 0, decodes = bytes.size();
    while (shortest < decodes) {
      const size_t mid = shortest + (decodes - shortest) / 2;
      if (T::unpack(bytes.first(mid))) {
        decodes = mid;
      } else {
        shortest = mid + 1;
      }
    }
    return decodes;
  } else {
    common::Reader r(bytes);
    return T::read(r) ? static_cast<size_t>(r.position()) : bytes.size() + 1;
  }
}

// What a record cut short must fail with: an end-of-data cause and, when
// given, the field contexts, innermost first.
struct CutFailure {
  std::string cause = kEndOfData;
  std::optional<Contexts> contexts;
};

// Decodes the whole record `bytes` with T::unpack, then every start of it
// shorter than the whole. `expected(length)` gives the failure the start of
// `length` bytes must end in, or nothing when it must decode.
template <class T, class Expected>
void expect_every_cut(std::span<const uint8_t> bytes, Expected expected) {
  {
    auto whole = T::unpack(bytes);
    ASSERT_TRUE(whole) << whole.error().text();
  }
  for (size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(::testing::Message() << "cut to " << length << " bytes");
    auto decoded = T::unpack(bytes.first(length));
    const std::optional<CutFailure> failure = expected(length);
    if (!failure) {
      EXPECT_TRUE(decoded) << decoded.error().text();
      continue;
    }
    ASSERT_FALSE(decoded);
    const common::BinReadError& error = decoded.error();
    EXPECT_EQ(error.kind(), common::BinReadError::Kind::Io);
    EXPECT_EQ(error.message(), failure->cause);
    if (failure->contexts) {
      EXPECT_EQ(error.contexts(), *failure->contexts);
    }
  }
}

}  // namespace torvanel::dat
