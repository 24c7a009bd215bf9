// Writes the seed corpus of fuzz_gfx_obj into the directory argv[1].
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "seed_corpus.hpp"
#include "torvanel/writer/encode_gfx_obj.hpp"

namespace {

using namespace torvanel::dat;
using torvanel::common::Sphere;
using torvanel::common::Vector3;

// The four corners lie at two heights, z 0 and z 1, so the square is not flat; every seed but grid
// starts from it.
const std::vector<Vector3> kSquare{{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 1}};

// A drawing tree with a portal over a node of each child family.
BspNode portal_tree() {
  // The two internal nodes differ in tag and in which child they hold: this one has only a front
  // leaf and one polygon id, back_only only a back leaf and none.
  InternalNode front_only;
  front_only.node_type = bsp_tag("BPIn");
  front_only.front = std::make_unique<BspNode>(BspLeaf{0, {}, {}, {}});
  front_only.sphere = Sphere{{0, 0, 0}, 1};
  front_only.poly_ids = {0};
  InternalNode back_only;
  back_only.node_type = bsp_tag("BpIN");
  back_only.back = std::make_unique<BspNode>(BspLeaf{1, {}, {}, {}});
  back_only.sphere = Sphere{{0, 0, 0}, 1};
  BspPortal portal;
  portal.front = std::make_unique<BspNode>(std::move(front_only));
  portal.back = std::make_unique<BspNode>(std::move(back_only));
  portal.sphere = Sphere{{0, 0, 0}, 2};
  portal.poly_ids = {1};
  // Two portal entries, the second the first with its values swapped.
  portal.portals = {{0, 1}, {1, 0}};
  return BspNode(std::move(portal));
}

}  // namespace

int main(int argc, char** argv) {
  using torvanel::writer::encode;
  using torvanel::writer::gfx_obj_from_vertices;

  GfxObj bare = gfx_obj_from_vertices(0x01000001, kSquare);
  // Assigning kHasDegrade replaces whatever flags gfx_obj_from_vertices set, so it is the only
  // flag this seed carries.
  bare.flags = GfxObj::kHasDegrade;
  // Both polygon lists and both trees are emptied, leaving a record with vertices and a degrade id
  // of 0x01000002 but nothing built on them.
  bare.physics_polygons = {};
  bare.physics_bsp.reset();
  bare.polygons = {};
  bare.drawing_bsp.reset();
  bare.degrade_id = 0x01000002;

  GfxObj with_portal = gfx_obj_from_vertices(0x01000003, kSquare);
  // Only the drawing tree is replaced; the rest is as gfx_obj_from_vertices made it.
  with_portal.drawing_bsp = portal_tree();

  std::vector<Vector3> grid;
  // Forty points on a grid eight wide, i % 8 the column and i / 8 the row: five rows of eight, i =
  // 13 landing at (5, 1, 0).
  for (int i = 0; i < 40; ++i) grid.push_back({float(i % 8), float(i / 8), 0});

  // The record ids 0x01000001 to 0x01000005 are all distinct, 0x01000002 serving as bare's degrade
  // id.
  const Seeds seeds{{"bare", encode(bare)},
                    {"square", encode(gfx_obj_from_vertices(0x01000004, kSquare))},
                    {"portal", encode(with_portal)},
                    {"grid", encode(gfx_obj_from_vertices(0x01000005, grid))}};
  return write_seed_corpus(argc, argv, seeds);
}
