/*
 * Decodes two landblock records and their parts. CellLandblock has a fixed layout: id, object
 * flag, one u16 terrain word and one height byte per vertex. LandblockInfo lists static objects as
 * stabs, then buildings with their portals, then a restriction table only when the pack mask sets
 * kHasRestrictionTable. Each field read is passed through Fields with its type and field name.
 */
#include "torvanel/dat/landblock.hpp"

#include "file_type/list_readers.hpp"

namespace torvanel::dat {

using common::Fields;
using common::Frame;
using common::read_list;
using common::ReadResult;
using common::Reader;

namespace {

// Smallest wire size of each list element, for capping reservations by
// what the remaining bytes could hold.
constexpr uint64_t kStabSize = 32;
// Model id, 28-byte frame, leaf count and portal count; an empty portal list adds nothing.
constexpr uint64_t kMinBuildInfoSize = 40;
// Flags, other cell id, other portal id and the stab count, two bytes each.
constexpr uint64_t kMinPortalSize = 8;
constexpr uint64_t kStabIndexSize = 2;
// A u32 key and a u32 value.
constexpr uint64_t kRestrictionPairSize = 8;

// One u16 per vertex, kVertices in all, with no count on the wire.
ReadResult<std::array<uint16_t, CellLandblock::kVertices>> read_terrain(Reader& r) {
  std::array<uint16_t, CellLandblock::kVertices> words;
  for (auto& word : words) {
    TV_TRY(word, r.u16());
  }
  return words;
}

}  // namespace

ReadResult<CellLandblock> CellLandblock::unpack(std::span<const uint8_t> bytes) {
  static constexpr Fields F{"CellLandblock"};
  Reader r(bytes);
  CellLandblock block;
  TV_TRY(block.id, F("id", r.u32()));
  TV_TRY(block.has_objects, F("has_objects", r.u32()));
  TV_TRY(block.terrain, F("terrain", read_terrain(r)));
  TV_TRY(block.height, F("height", r.byte_array<kVertices>()));
  // The last byte of the 252 is padding: nothing is read from it.
  return block;
}

ReadResult<Stab> Stab::read(Reader& r) {
  static constexpr Fields F{"Stab"};
  Stab stab;
  TV_TRY(stab.id, F("id", r.u32()));
  TV_TRY(stab.frame, F("frame", Frame::read(r)));
  return stab;
}

ReadResult<PortalInternal> PortalInternal::read(Reader& r) {
  static constexpr Fields F{"PortalInternal"};
  PortalInternal portal;
  TV_TRY(portal.flags, F("flags", r.u16()));
  TV_TRY(portal.other_cell_id, F("other_cell_id", r.u16()));
  TV_TRY(portal.other_portal_id, F("other_portal_id", r.u16()));
  TV_TRY(uint16_t num_stabs, F("num_stabs", r.u16()));
  TV_TRY(portal.stab_list,
         F("stab_list", read_list<uint16_t>(r, num_stabs, kStabIndexSize, read_u16)));
  // With 3 stabs, the 8-byte header and 6 bytes of ids total 14, so 2 bytes are skipped to reach
  // 16; an even count already ends on a 4-byte multiple.
  if (num_stabs % 2 != 0) r.skip(2);  // padding to a multiple of 4
  return portal;
}

ReadResult<BuildInfo> BuildInfo::read(Reader& r) {
  static constexpr Fields F{"BuildInfo"};
  BuildInfo building;
  TV_TRY(building.model_id, F("model_id", r.u32()));
  TV_TRY(building.frame, F("frame", Frame::read(r)));
  TV_TRY(building.num_leaves, F("num_leaves", r.u32()));
  TV_TRY(uint32_t num_portals, F("num_portals", r.u32()));
  TV_TRY(building.portals,
         F("portals", read_list<PortalInternal>(r, num_portals, kMinPortalSize,
                                                PortalInternal::read)));
  return building;
}

ReadResult<RestrictionTable> RestrictionTable::read(Reader& r) {
  static constexpr Fields F{"RestrictionTable"};
  RestrictionTable table;
  TV_TRY(uint16_t count, F("count", r.u16()));
  // The second u16 is read past and not stored; only count sizes the map.
  TV_CHECK(F("_bucket_size", r.u16()));
  TV_TRY(table.tables, F("tables", read_map<uint32_t, uint32_t>(r, count, kRestrictionPairSize,
                                                              read_word, read_word)));
  return table;
}

ReadResult<LandblockInfo> LandblockInfo::unpack(std::span<const uint8_t> bytes) {
  static constexpr Fields F{"LandblockInfo"};
  Reader r(bytes);
  LandblockInfo info;
  TV_TRY(info.id, F("id", r.u32()));
  TV_TRY(info.num_cells, F("num_cells", r.u32()));
  TV_TRY(uint32_t num_objects, F("num_objects", r.u32()));
  TV_TRY(info.objects, F("objects", read_list<Stab>(r, num_objects, kStabSize, Stab::read)));
  // The building count and pack mask are two u16s filling one word.
  TV_TRY(uint16_t num_buildings, F("num_buildings", r.u16()));
  TV_TRY(info.pack_mask, F("pack_mask", r.u16()));
  TV_TRY(info.buildings, F("buildings", read_list<BuildInfo>(r, num_buildings, kMinBuildInfoSize,
                                                             BuildInfo::read)));
  // Without this bit the table stays at its default and no bytes are read for it.
  if (info.pack_mask & kHasRestrictionTable) {
    TV_TRY(info.restriction_tables, F("restriction_tables", RestrictionTable::read(r)));
  }
  return info;
}

}  // namespace torvanel::dat
