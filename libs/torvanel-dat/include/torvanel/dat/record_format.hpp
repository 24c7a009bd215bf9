#pragma once

// Wire constants of the record families that their decoders, their
// encoders, the fuzz seeds and the placement engine all read.

#include <array>
#include <cstddef>
#include <cstdint>

namespace torvanel::dat {

// Terrain words (CellLandblock::terrain) ---------------------------------
//
// Bits 0-1 road, 2-6 terrain type (an index into the Region's terrain
// types), 7-10 not interpreted, 11-15 scene-type slot (an index into that
// terrain type's scene types).

constexpr uint32_t road_bits(uint16_t word) { return word & 0x3u; }
constexpr bool is_road(uint16_t word) { return road_bits(word) != 0; }
constexpr uint32_t terrain_type(uint16_t word) { return (word >> 2) & 0x1Fu; }
constexpr uint32_t scene_slot(uint16_t word) { return word >> 11; }

// The word of the given fields, each cut to its width; bits 7-10 clear.
constexpr uint16_t terrain_word(uint32_t road, uint32_t type, uint32_t slot) {
  return static_cast<uint16_t>((slot & 0x1Fu) << 11 | (type & 0x1Fu) << 2 | (road & 0x3u));
}

// Animation hooks (AnimationHook) ----------------------------------------
//
// A u32 type, a u32 value, then the payload the type fixes, then padding
// up to a multiple of 4 bytes counted from the type.

// Payload bytes by hook type, 0 to 26. Type 5 is the only variable one: a
// byte and a u16 (the size given here), then a second u16 when the first
// has 0x8000 set.
inline constexpr std::array<uint8_t, 27> kHookPayloadSize{
    0, 4, 4, 28, 0, 3, 4, 16, 12, 16, 12, 16, 8, 40, 4, 4, 4, 0, 4, 8, 12, 16, 12, 8, 12, 4, 40};

// Payload and padding of a hook of `type`; type 5 in its short form.
constexpr size_t hook_data_size(uint32_t type) { return (kHookPayloadSize[type] + 3u) / 4u * 4u; }

}  // namespace torvanel::dat
