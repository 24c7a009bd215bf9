// Writes the seed corpus of fuzz_landblock_info into the directory argv[1]:
// static-object records through every branch (objects, buildings, odd and
// even portals, with and without a restriction table).
#include <cstdint>
#include <utility>
#include <vector>

#include "seed_corpus.hpp"
#include "torvanel/writer/encode_landblock.hpp"

namespace {

namespace dat = torvanel::dat;
namespace writer = torvanel::writer;

torvanel::common::Frame frame_at(float x, float y) {
  // Every frame gets the same height 0.5 and the same rotation value {1, 0, 0, 0}; only x and y
  // vary.
  return torvanel::common::Frame{{x, y, 0.5f}, {1, 0, 0, 0}};
}

// Fills every list this seed file sets: two objects, two buildings, the restriction flag and a
// table of two entries.
dat::LandblockInfo full() {
  dat::LandblockInfo info;
  info.id = 0xA9B4FFFE;
  info.num_cells = 12;
  info.objects = {dat::Stab{0x01000ABC, frame_at(10, 20)},
                  dat::Stab{0x02000DEF, frame_at(150, 170)}};
  info.pack_mask = dat::LandblockInfo::kHasRestrictionTable;
  dat::BuildInfo building;
  building.model_id = 0x02000123;
  building.frame = frame_at(96, 48);
  building.num_leaves = 4;
  // The portals' last lists hold three, two and no entries, giving odd, even and empty counts in
  // one building.
  building.portals = {dat::PortalInternal{1, 0x0100, 2, {0x0101, 0x0102, 0x0103}},
                      dat::PortalInternal{2, 0x0101, 0, {0x0104, 0x0105}},
                      dat::PortalInternal{3, 0xFFFF, 1, {}}};
  // The one building is copied, so the record holds two equal buildings.
  info.buildings = {building, building};
  using Table = torvanel::common::FlatMap<uint32_t, uint32_t>;
  // Both keys carry 0xA9B4 in their upper 16 bits, as info.id does.
  info.restriction_tables =
      dat::RestrictionTable{Table::from_entries({{0xA9B40100, 1}, {0xA9B40101, 2}})};
  return info;
}

}  // namespace

int main(int argc, char** argv) {
  dat::LandblockInfo empty;
  // Only the id is set; every list stays empty.
  empty.id = 0x0000FFFE;
  dat::LandblockInfo no_table = full();
  // The mask is replaced and the table reset together, so the record has neither the restriction
  // flag of full() nor a table.
  no_table.pack_mask = 0x0002;
  no_table.restriction_tables.reset();
  dat::LandblockInfo odd_end;
  odd_end.buildings = {dat::BuildInfo{}};
  // A single default building whose only portal has a one-entry list, making the last portal of
  // the record an odd one.
  odd_end.buildings[0].portals = {dat::PortalInternal{0, 0, 0, {9}}};

  // Two bytes are cut from the end of the encoder's output.
  std::vector<uint8_t> odd_end_bytes = writer::encode(odd_end);
  odd_end_bytes.resize(odd_end_bytes.size() - 2);  // an odd last portal needs no padding

  const Seeds seeds{{"landblock_info_0", writer::encode(empty)},
                    {"landblock_info_1", writer::encode(full())},
                    {"landblock_info_2", writer::encode(no_table)},
                    {"landblock_info_3", std::move(odd_end_bytes)}};
  return write_seed_corpus(argc, argv, seeds);
}
