/*
 * Decodes a graphics-object record from raw bytes: an id and flags, a packed-count list of surface
 * ids, a vertex array, then optional physics and drawing parts, each a polygon map followed by a
 * BSP tree of the matching kind. The flag bits decide which optional parts and the degrade id are
 * present, while the center always sits between the two parts.
 */
#include "torvanel/dat/file_type/gfx_obj.hpp"

#include "list_readers.hpp"
#include "torvanel/dat/utils.hpp"

namespace torvanel::dat {

using common::ReadResult;
using common::Reader;

namespace {

// Id, vertex count, flags, sides and the two surfaces.
constexpr uint64_t kMinPolygonEntrySize = 2 + 1 + 1 + 4 + 2 + 2;

// A packed u32 count, then (u16 id, Polygon) entries.
ReadResult<common::FlatMap<uint16_t, Polygon>> read_polygon_map(Reader& r) {
  // The packed count takes 1, 2 or 4 bytes; a polygon id that repeats keeps its later entry.
  TV_TRY(uint32_t count, read_compressed_u32(r));
  return read_map<uint16_t, Polygon>(r, count, kMinPolygonEntrySize, read_u16, Polygon::read);
}

}  // namespace

ReadResult<GfxObj> GfxObj::unpack(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  GfxObj g;
  TV_TRY(g.id, r.u32());
  TV_TRY(g.flags, r.u32());
  TV_TRY(g.surfaces, read_smart_vec(r));
  TV_TRY(g.vertex_array, CVertexArray::read(r));
  if (g.flags & kHasPhysics) {
    TV_TRY(g.physics_polygons, read_polygon_map(r));
    TV_TRY(g.physics_bsp, BspNode::read(r, BspTreeKind::Physics));
  }
  TV_TRY(g.center, common::Vector3::read(r));
  if (g.flags & kHasDrawing) {
    TV_TRY(g.polygons, read_polygon_map(r));
    TV_TRY(g.drawing_bsp, BspNode::read(r, BspTreeKind::Drawing));
  }
  if (g.flags & kHasDegrade) {
    TV_TRY(g.degrade_id, r.u32());
  }
  return g;
}

}  // namespace torvanel::dat
