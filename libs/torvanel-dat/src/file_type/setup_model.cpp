/*
 * Decodes a setup model: id, flags, a part count that sizes several later lists, per-part values
 * and vectors selected by flags, two location maps, placements, collision shapes, lights and
 * trailing optional words. The part count read early is passed into each placement, since a
 * placement stores one frame per part with no count of its own. Maps are built by read_map, so a
 * repeated key keeps the later entry. Animation hooks vary in length by a per-type payload table
 * and pad themselves from their own first byte.
 */
#include "torvanel/dat/file_type/setup_model.hpp"

#include <fmt/format.h>

#include <utility>

#include "list_readers.hpp"
#include "torvanel/dat/record_format.hpp"

namespace torvanel::dat {

using common::BinReadError;
using common::Fields;
using common::FlatMap;
using common::Frame;
using common::read_list;
using common::ReadResult;
using common::Reader;
using common::Sphere;
using common::Vector3;

namespace {

// The payload table needs one size for each type from 0 to kMaxType, because AnimationHook::read
// indexes it by any type that passes its range check.
static_assert(kHookPayloadSize.size() == AnimationHook::kMaxType + 1);

// Smallest wire sizes, for capping reservations by the remaining bytes.
constexpr uint64_t kFrameSize = 28;
constexpr uint64_t kVector3Size = 12;
constexpr uint64_t kSphereSize = 16;
// A 4-byte part id and a 28-byte frame.
constexpr uint64_t kLocationTypeSize = 32;
// A 12-byte origin and two floats.
constexpr uint64_t kCylSphereSize = 20;
// A 28-byte frame, a u32 color and three floats.
constexpr uint64_t kLightInfoSize = 44;
// The type and value words every hook begins with.
constexpr uint64_t kMinHookSize = 8;

void append(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

ReadResult<std::vector<uint32_t>> read_u32_list(Reader& r, uint64_t count) {
  return read_list<uint32_t>(r, count, 4, read_word);
}

// A u32 count, then (u32 key, value) entries, each value of at least
// `min_value_size` bytes.
template <class V, class ReadValue>
ReadResult<FlatMap<uint32_t, V>> read_counted_map(Reader& r, uint64_t min_value_size,
                                                  ReadValue&& read_value) {
  TV_TRY(uint32_t count, r.u32());
  // The entry size adds the 4-byte key to the value's smallest size.
  return read_map<uint32_t, V>(r, count, 4 + min_value_size, read_word,
                               std::forward<ReadValue>(read_value));
}

// A trailing u32 in which 0 stands for absent.
ReadResult<std::optional<uint32_t>> read_optional_u32(Reader& r) {
  TV_TRY(uint32_t value, r.u32());
  // A stored 0 and an absent value therefore cannot be told apart.
  return value == 0 ? std::nullopt : std::optional<uint32_t>(value);
}

}  // namespace

ReadResult<LocationType> LocationType::read(Reader& r) {
  static constexpr Fields F{"LocationType"};
  LocationType l;
  TV_TRY(l.part_id, F("part_id", r.i32()));
  TV_TRY(l.frame, F("frame", Frame::read(r)));
  return l;
}

ReadResult<CylSphere> CylSphere::read(Reader& r) {
  static constexpr Fields F{"CylSphere"};
  CylSphere c;
  TV_TRY(c.origin, F("origin", Vector3::read(r)));
  TV_TRY(c.radius, F("radius", r.f32()));
  TV_TRY(c.height, F("height", r.f32()));
  return c;
}

ReadResult<LightInfo> LightInfo::read(Reader& r) {
  static constexpr Fields F{"LightInfo"};
  LightInfo l;
  TV_TRY(l.viewer_space_location, F("viewer_space_location", Frame::read(r)));
  TV_TRY(l.color, F("color", r.u32()));
  TV_TRY(l.intensity, F("intensity", r.f32()));
  TV_TRY(l.falloff, F("falloff", r.f32()));
  TV_TRY(l.cone_angle, F("cone_angle", r.f32()));
  return l;
}

ReadResult<AnimationHook> AnimationHook::read(Reader& r) {
  const uint64_t start = r.position();
  AnimationHook h;
  TV_TRY(h.hook_type, r.u32());
  TV_TRY(h.hook_value, r.u32());
  // Checked before indexing kHookPayloadSize, which holds kMaxType + 1 entries.
  if (h.hook_type > kMaxType) {
    return std::unexpected(BinReadError::custom(
        fmt::format("Unsupported AnimationHook type: 0x{:08X}", h.hook_type), r.position()));
  }
  TV_TRY(auto payload, r.bytes(kHookPayloadSize[h.hook_type]));
  append(h.data, payload);
  // Reading payload[2] requires the variable type's payload size to be at least 3 bytes.
  if (h.hook_type == kVariableType && (payload[2] & 0x80) != 0) {
    // The u16 after the leading byte has 0x8000 set: a second u16 follows.
    TV_TRY(auto second, r.bytes(2));
    append(h.data, second);
  }
  // Padding up to a multiple of 4 bytes counted from the hook's own first
  // byte, not from the record's as Reader::align4 counts.
  const uint64_t length = r.position() - start;
  // For example, 8 header bytes, a 2-byte payload and the 2-byte second u16 give length 12 and 0
  // padding bytes; without the second u16 the length is 10 and 2 padding bytes follow. Padding is
  // kept in data, so data holds every byte after the two header words.
  TV_TRY(auto padding, r.bytes((4 - length % 4) % 4));
  append(h.data, padding);
  return h;
}

ReadResult<PlacementType> PlacementType::read(Reader& r, uint32_t part_count) {
  PlacementType p;
  // The frame count is not on the wire; it is the model's part count.
  TV_TRY(p.frames, read_list<Frame>(r, part_count, kFrameSize, Frame::read));
  TV_TRY(p.hooks, read_counted<AnimationHook>(r, kMinHookSize, AnimationHook::read));
  return p;
}

ReadResult<SetupModel> SetupModel::unpack(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  SetupModel s;
  TV_TRY(s.id, r.u32());
  TV_TRY(s.flags, r.u32());
  TV_TRY(uint32_t part_count, r.u32());
  // parts, part_values and part_vectors all use the one part count read above.
  TV_TRY(s.parts, read_u32_list(r, part_count));
  if (s.flags & kHasPartValues) {
    TV_TRY(s.part_values, read_u32_list(r, part_count));
  }
  if (s.flags & kHasPartVectors) {
    TV_TRY(s.part_vectors, read_list<Vector3>(r, part_count, kVector3Size, Vector3::read));
  }
  TV_TRY(s.location_map_a,
         read_counted_map<LocationType>(r, kLocationTypeSize, LocationType::read));
  TV_TRY(s.location_map_b,
         read_counted_map<LocationType>(r, kLocationTypeSize, LocationType::read));
  // Read as i32 and rejected when negative, so the cast to u64 below only sees values from 0 up.
  TV_TRY(int32_t placement_count, r.i32());
  if (placement_count < 0) {
    return std::unexpected(BinReadError::custom(
        fmt::format("SetupModel 0x{:08X} declared negative placement count {}", s.id,
                    placement_count),
        r.position()));
  }
  // Each placement holds one frame per part and a hook count.
  TV_TRY(s.placements,
         (read_map<uint32_t, PlacementType>(
             r, static_cast<uint64_t>(placement_count), 4 + kFrameSize * part_count + 4, read_word,
             [&](Reader& in) { return PlacementType::read(in, part_count); })));
  TV_TRY(s.cyl_spheres, read_counted<CylSphere>(r, kCylSphereSize, CylSphere::read));
  TV_TRY(s.spheres, read_counted<Sphere>(r, kSphereSize, Sphere::read));
  TV_TRY(s.extra_value_1, r.u32());
  TV_TRY(s.extra_value_2, r.u32());
  TV_TRY(s.extra_value_3, r.u32());
  TV_TRY(s.extra_value_4, r.u32());
  // Two single spheres with no count in front.
  TV_TRY(s.sphere_a, Sphere::read(r));
  TV_TRY(s.sphere_b, Sphere::read(r));
  TV_TRY(s.lights, read_counted_map<LightInfo>(r, kLightInfoSize, LightInfo::read));
  // Five trailing words, each 0 meaning absent.
  TV_TRY(s.optional_value_1, read_optional_u32(r));
  TV_TRY(s.optional_value_2, read_optional_u32(r));
  TV_TRY(s.optional_value_3, read_optional_u32(r));
  TV_TRY(s.optional_value_4, read_optional_u32(r));
  TV_TRY(s.optional_value_5, read_optional_u32(r));
  return s;
}

}  // namespace torvanel::dat
