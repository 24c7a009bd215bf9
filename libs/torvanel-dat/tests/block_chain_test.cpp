// Records gathered from their block chains, compared with what they must
// give and with the chain walked block by block over the image in memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "record_test_support.hpp"
#include "torvanel/dat/archive_format.hpp"
#include "torvanel/dat/database.hpp"
#include "torvanel/writer/archive_writer.hpp"

namespace torvanel::dat {
namespace {

using writer::ArchiveWriter;
using writer::put_u32;

constexpr const char* kCutShort = "IO error: failed to fill whole buffer";

// The chain at `offset` walked one block at a time: its next pointer, then
// its payload, the last block (pointer 0) giving all that is left. Nothing
// where the walk needs a byte past the end of the image.
std::optional<Bytes> walk_chain(std::span<const uint8_t> image, uint32_t block_size,
                                uint32_t offset, uint32_t size) {
  if (size == 0) return Bytes{};
  if (uint64_t{size} + kBlockPointerSize > image.size()) return std::nullopt;
  Bytes out;
  uint64_t block = offset;
  for (;;) {
    if (block + kBlockPointerSize > image.size()) return std::nullopt;
    uint32_t next;
    std::memcpy(&next, image.data() + block, sizeof next);
    const size_t left = size - out.size();
    const size_t want = next == 0 ? left : std::min<size_t>(block_size - kBlockPointerSize, left);
    const uint64_t first = block + kBlockPointerSize;
    if (first + want > image.size()) return std::nullopt;
    out.insert(out.end(), image.begin() + first, image.begin() + first + want);
    if (out.size() == size) return out;
    block = next;
  }
}

// An archive whose directory comes first and whose records lie in `slots`
// blocks at its end, so that chains can be laid through them by hand and
// run into the end of the file.
struct SlotArchive {
  uint32_t block_size;
  uint32_t base;  // offset of slot 0; the file ends after the last slot
  Bytes image;

  uint32_t slot(uint32_t i) const { return base + i * block_size; }
  uint32_t end() const { return static_cast<uint32_t>(image.size()); }
};

// Lists `entries` (their offsets already final) and reserves the slots.
SlotArchive slot_archive(uint32_t block_size, uint32_t slots,
                         const std::function<std::vector<DatFileEntry>(uint32_t base)>& entries) {
  ArchiveWriter w(block_size);
  const uint32_t payload = block_size - kBlockPointerSize;
  const uint32_t node_blocks = (kNodeSize + payload - 1) / payload;
  const uint32_t base = w.end_offset() + node_blocks * block_size;
  w.set_root(w.write_node({.entries = entries(base)}));
  EXPECT_EQ(w.write_chain(Bytes(size_t{slots} * payload)), base);
  SlotArchive archive{block_size, base, std::move(w).finish()};
  EXPECT_EQ(archive.image.size(), base + uint64_t{slots} * block_size);
  return archive;
}

// Writes `data` as a chain through `slots`, in that order: each block points
// at the next slot's, and the last (pointer 0) holds all that is left, as
// far as the file goes.
void lay_chain(SlotArchive& archive, const std::vector<uint32_t>& slots,
               std::span<const uint8_t> data) {
  const size_t payload = archive.block_size - kBlockPointerSize;
  size_t done = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    const bool last = i + 1 == slots.size();
    const uint32_t at = archive.slot(slots[i]);
    put_u32(archive.image, at, last ? 0 : archive.slot(slots[i + 1]));
    const size_t room = archive.image.size() - at - kBlockPointerSize;
    const size_t take = std::min(last ? data.size() - done : payload, room);
    std::memcpy(archive.image.data() + at + kBlockPointerSize, data.data() + done, take);
    done += take;
  }
}

TEST(BlockChain, GathersEveryLayoutAsTheBlockByBlockWalkDoes) {
  struct Record {
    std::vector<uint32_t> slots;
    uint32_t size;
  };
  struct Case {
    const char* name;
    uint32_t block_size;
    std::vector<Record> records;
    // Pointers rewritten after the chains are laid; the records then give
    // what the block-by-block walk gives.
    std::function<void(SlotArchive&)> edit = {};
    bool cut_short = false;
  };
  std::vector<uint32_t> all_five;  // block size 5: 40 one-byte blocks in a row
  for (uint32_t i = 0; i < 40; ++i) all_five.push_back(i);
  std::vector<uint32_t> five_reversed(all_five.rbegin(), all_five.rend());
  std::vector<uint32_t> first_thirty(all_five.begin(), all_five.begin() + 30);
  const Case cases[] = {
      {"one block", 64, {{{0}, 10}}},
      {"contiguous, the last block partly filled", 64, {{{0, 1, 2, 3}, 233}}},
      {"contiguous, every block full", 64, {{{0, 1, 2, 3}, 240}}},
      {"reversed order", 64, {{{3, 2, 1, 0}, 230}}},
      {"interleaved with another record", 64, {{{0, 2, 4, 6}, 220}, {{1, 3, 5, 7}, 240}}},
      {"apart in the middle", 64, {{{0, 1, 9, 10, 11, 4}, 350}}},
      {"back into the read ahead", 64, {{{0, 1, 7, 8, 2}, 290}}},
      {"a long last block", 64, {{{0, 1, 2}, 400}}},
      {"a long last block out of the read ahead", 64, {{{0, 12}, 300}}},
      {"a long last block past the end of the file", 64, {{{38}, 200}}, {}, true},
      {"cut at the pointer", 64, {{{0, 1}, 100}},
       [](SlotArchive& a) { put_u32(a.image, a.slot(0), a.end() - 2); }, true},
      {"cut inside the payload", 64, {{{0, 1}, 100}},
       [](SlotArchive& a) { put_u32(a.image, a.slot(0), a.end() - kBlockPointerSize - 10); },
       true},
      {"a pointer past the end of the file", 64, {{{0, 1, 2}, 150}},
       [](SlotArchive& a) { put_u32(a.image, a.slot(1), 0xFFFFFFF0); }, true},
      {"a block that points at itself", 64, {{{3}, 500}},
       [](SlotArchive& a) { put_u32(a.image, a.slot(3), a.slot(3)); }},
      {"two blocks in a loop", 64, {{{0, 1}, 1000}},
       [](SlotArchive& a) { put_u32(a.image, a.slot(1), a.slot(0)); }},
      {"block size 5, contiguous", 5, {{all_five, 40}}},
      {"block size 5, contiguous, a long last block", 5, {{first_thirty, 45}}},
      {"block size 5, reversed", 5, {{five_reversed, 40}}},
      {"block size 5, a block that points at itself", 5, {{{6}, 2000}},
       [](SlotArchive& a) { put_u32(a.image, a.slot(6), a.slot(6)); }},
      {"block size 5, cut at the pointer", 5, {{all_five, 40}},
       [](SlotArchive& a) { put_u32(a.image, a.slot(20), a.end() - 3); }, true},
  };
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlotArchive archive = slot_archive(c.block_size, 40, [&](uint32_t base) {
      std::vector<DatFileEntry> entries;
      for (uint32_t i = 0; i < c.records.size(); ++i) {
        const Record& r = c.records[i];
        entries.push_back(
            {.id = i + 1, .offset = base + r.slots[0] * c.block_size, .size = r.size});
      }
      return entries;
    });
    std::vector<Bytes> data;
    for (const Record& r : c.records) {
      Bytes bytes(r.size);
      for (auto& b : bytes) b = static_cast<uint8_t>(rng());
      lay_chain(archive, r.slots, bytes);
      data.push_back(std::move(bytes));
    }
    if (c.edit) c.edit(archive);

    auto db = writer::open_image(archive.image);
    ASSERT_TRUE(db) << db.error().text();
    for (uint32_t i = 0; i < c.records.size(); ++i) {
      const Record& r = c.records[i];
      const auto walked = walk_chain(archive.image, c.block_size, archive.slot(r.slots[0]), r.size);
      auto bytes = db->get_file(i + 1);
      if (c.cut_short) {
        ASSERT_FALSE(walked) << "the fixture's chain is whole";
        ASSERT_FALSE(bytes) << i;
        ASSERT_NE(bytes.error().get<DatError::Io>(), nullptr) << bytes.error().debug();
        EXPECT_EQ(bytes.error().text(), kCutShort);
        continue;
      }
      ASSERT_TRUE(walked) << "the fixture's chain is cut short";
      ASSERT_TRUE(bytes) << bytes.error().text();
      EXPECT_EQ(*bytes, *walked) << i;
      if (!c.edit) {
        EXPECT_EQ(*bytes, data[i]) << i;
      }
    }
  }
}

// The size check comes before any chain: a record may take the whole file
// but its first pointer, and not one byte more.
TEST(BlockChain, ARecordTakesAtMostTheFileButOnePointer) {
  SlotArchive archive = slot_archive(64, 4, [](uint32_t) { return std::vector<DatFileEntry>{}; });
  const uint32_t end = archive.end();
  // The file's first four bytes are zero: a chain at offset 0 is one long
  // last block.
  ASSERT_EQ(walk_chain(archive.image, 64, 0, end - kBlockPointerSize),
            Bytes(archive.image.begin() + kBlockPointerSize, archive.image.end()));
  archive = slot_archive(64, 4, [&](uint32_t) {
    return std::vector<DatFileEntry>{
        {.id = 1, .offset = 0, .size = end - kBlockPointerSize},
        {.id = 2, .offset = 0, .size = end - kBlockPointerSize + 1},
        {.id = 3, .offset = 8, .size = end - kBlockPointerSize},
    };
  });
  ASSERT_EQ(archive.end(), end);
  auto db = writer::open_image(archive.image);
  ASSERT_TRUE(db) << db.error().text();

  auto whole = db->get_file(1);
  ASSERT_TRUE(whole) << whole.error().text();
  EXPECT_EQ(*whole, Bytes(archive.image.begin() + kBlockPointerSize, archive.image.end()));
  for (uint32_t id : {2u, 3u}) {
    auto bytes = db->get_file(id);
    ASSERT_FALSE(bytes) << id;
    EXPECT_EQ(bytes.error().text(), kCutShort) << id;
  }
}

// Random pointers through small archives: chains that run on, stop, jump,
// loop, land inside other blocks or past the end, with sizes up to the
// whole file. Every record gives what the block-by-block walk gives, bytes
// or the end of the file.
TEST(BlockChain, AgreesWithTheBlockByBlockWalkOnRandomChains) {
  constexpr uint32_t kSlots = 48;
  constexpr uint32_t kRecords = 24;
  for (uint32_t block_size : {5u, 6u, 8u, 13u, 64u}) {
    for (uint32_t seed = 0; seed < 40; ++seed) {
      SCOPED_TRACE(fmt::format("block size {}, seed {}", block_size, seed));
      std::mt19937 rng(seed * 131 + block_size);
      auto below = [&](uint64_t n) { return static_cast<uint32_t>(rng() % n); };
      // The file's size is the same whatever the entries say.
      auto unlisted = [](uint32_t) { return std::vector<DatFileEntry>(kRecords); };
      const uint32_t end = slot_archive(block_size, kSlots, unlisted).end();
      SlotArchive archive = slot_archive(block_size, kSlots, [&](uint32_t base) {
        std::vector<DatFileEntry> entries;
        for (uint32_t i = 0; i < kRecords; ++i) {
          const uint32_t offset = below(4) > 0 ? base + below(kSlots) * block_size : below(end + 8);
          uint32_t size;
          switch (below(4)) {
            case 0: size = below(block_size * 2); break;
            case 1: size = below(block_size * 12); break;
            case 2: size = below(end / 2); break;
            default: size = end - kBlockPointerSize - below(block_size) + 1; break;
          }
          entries.push_back({.id = i + 1, .offset = offset, .size = size});
        }
        return entries;
      });
      for (size_t at = archive.base; at < archive.end(); ++at) {
        archive.image[at] = static_cast<uint8_t>(rng());
      }
      for (uint32_t i = 0; i < kSlots; ++i) {
        const uint32_t self = archive.slot(i);
        uint32_t next;
        switch (below(10)) {
          case 0: case 1: case 2: case 3: next = i + 1 < kSlots ? archive.slot(i + 1) : 0; break;
          case 4: next = 0; break;
          case 5: next = archive.slot(below(kSlots)); break;
          case 6: next = self; break;
          case 7: next = below(end); break;
          case 8: next = end - 1 - below(block_size); break;
          default: next = static_cast<uint32_t>(rng()); break;
        }
        put_u32(archive.image, self, next);
      }

      auto db = writer::open_image(archive.image);
      ASSERT_TRUE(db) << db.error().text();
      for (const auto& [id, entry] : db->entries()) {
        const auto walked = walk_chain(archive.image, block_size, entry.offset, entry.size);
        auto bytes = db->get_file(id);
        ASSERT_EQ(bytes.has_value(), walked.has_value())
            << fmt::format("offset {} size {}: ", entry.offset, entry.size)
            << (bytes ? "gathered" : bytes.error().text());
        if (bytes) {
          EXPECT_EQ(*bytes, *walked) << fmt::format("offset {} size {}", entry.offset, entry.size);
        } else {
          EXPECT_EQ(bytes.error().text(), kCutShort);
        }
      }
    }
  }
}

}  // namespace
}  // namespace torvanel::dat
