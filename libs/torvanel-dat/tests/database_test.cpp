/*
 * Tests for DatDatabase that build archive images with ArchiveWriter, open them through
 * writer::open_image or DatDatabase::open, and check the listing from entries(), the bytes from
 * get_file and the kind and text of each error. Directories are written either by the writer's add
 * calls or as hand-built RawNode trees placed with write_node and set_root, and some images have
 * header fields or pointers edited after finish(). The cases cover multi-level trees, leaf roots,
 * root zero, which children an inner node reads, which duplicate id wins, cycles and very deep
 * nesting. Record cases cover each chain layout, zero sizes and chains the file cannot supply.
 * Header cases check that a cut-short image names its first missing field.
 */
#include "torvanel/dat/database.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "record_test_support.hpp"
#include "torvanel/dat/archive_format.hpp"
#include "torvanel/writer/archive_writer.hpp"

namespace torvanel::dat {
namespace {

using writer::ArchiveWriter;
using writer::ChainLayout;
using writer::put_u32;
using writer::RawNode;

// Header fields: block_size is the second u32, root_offset the ninth.
constexpr uint64_t kBlockSizeField = kHeaderOffset + 4;
// Counting from index 0, the ninth u32 sits at 8 * 4 = 32 bytes past the header start, and the
// second at 4.
constexpr uint64_t kRootOffsetField = kHeaderOffset + 8 * 4;

// Packs every listed field into one tuple, so a single EXPECT_EQ compares them all.
auto fields(const DatFileEntry& e) {
  return std::tuple(e.bit_flags, e.id, e.offset, e.size, e.timestamp, e.version);
}

// Bytes that differ from record to record and compress well when asked to.
Bytes record_bytes(std::mt19937& rng, size_t size, bool compressible) {
  Bytes out(size);
  // Compressible records draw only from 'a', 'b' and 'c', so they repeat heavily; the others take
  // a full random byte each.
  for (auto& b : out) b = static_cast<uint8_t>(compressible ? 'a' + rng() % 3 : rng());
  return out;
}

// A listed id whose record is empty.
DatFileEntry entry(uint32_t id, uint32_t version = 0) {
  // Fields not named are zero-initialized, so the offset and size are 0 and get_file gives no
  // bytes.
  return DatFileEntry{.id = id, .version = version};
}

// Keeps only the ids; as a set, the order in which entries() lists them does not matter.
std::set<uint32_t> ids_of(const DatDatabase& db) {
  std::set<uint32_t> ids;
  for (const auto& [id, e] : db.entries()) ids.insert(id);
  return ids;
}

TEST(DatDatabase, RoundTripsRecordsThroughMultiLevelDirectories) {
  struct Config {
    uint32_t block_size;
    writer::DirectoryOptions directory;
    int records;
  };
  // Node capacity 3 with 600 records forces many levels; capacity 61 with 3000 records still
  // overflows one node, so every config yields an inner root.
  const Config configs[] = {
      {256, {.node_capacity = 61, .layout = ChainLayout::Contiguous}, 3000},
      {1024, {.node_capacity = 3, .layout = ChainLayout::Scattered}, 600},
      {64, {.node_capacity = 61, .layout = ChainLayout::OverLong}, 300},
  };
  for (const Config& config : configs) {
    SCOPED_TRACE(fmt::format("block size {}, node capacity {}", config.block_size,
                             config.directory.node_capacity));
    std::mt19937 rng(config.block_size);
    std::vector<uint32_t> ids(config.records);
    // Ids are spaced 7 apart from 0x01000000, so 0x01000001 (offset 1) is never stored; the check
    // at the end relies on that.
    for (int i = 0; i < config.records; ++i) ids[i] = 0x01000000 + 7 * i;
    // Shuffled so the writer receives ids out of sorted order.
    std::shuffle(ids.begin(), ids.end(), rng);

    ArchiveWriter w(config.block_size, config.directory);
    std::vector<std::pair<DatFileEntry, Bytes>> stored;
    for (int i = 0; i < config.records; ++i) {
      const bool compress = i % 3 == 0;
      // Every 50th record is 20000 bytes and spans many blocks; the rest stay under 3000.
      const size_t size = i % 50 == 0 ? 20000 : rng() % 3000;
      Bytes data = record_bytes(rng, size, compress);
      const writer::RecordOptions options{
          .compress = compress,
          .bit_flags = static_cast<uint32_t>(i % 5) << 4,
          .timestamp = static_cast<uint32_t>(rng()),
          .version = static_cast<uint32_t>(i),
          .layout = static_cast<ChainLayout>(i % 3),
      };
      stored.emplace_back(w.add(ids[i], data, options), std::move(data));
    }
    const Bytes image = std::move(w).finish();

    auto db = writer::open_image(image);
    ASSERT_TRUE(db) << db.error().text();
    const uint32_t root = db->header().root_offset;
    uint32_t first_branch;
    // Skips the root block's 4-byte next pointer; the u32 after it is the root's first branch, and
    // a zero there would make the root a leaf.
    std::memcpy(&first_branch, image.data() + root + 4, 4);
    EXPECT_NE(first_branch, 0u) << "root is a leaf";

    ASSERT_EQ(db->entries().size(), stored.size());
    for (const auto& [listed, data] : stored) {
      auto found = db->entries().find(listed.id);
      ASSERT_NE(found, db->entries().end());
      EXPECT_EQ(fields(found->second), fields(listed));
      auto bytes = db->get_file(listed.id);
      ASSERT_TRUE(bytes) << bytes.error().text();
      EXPECT_EQ(*bytes, data) << fmt::format("{:08X}", listed.id);
    }
    // An id that was never added gives an error instead of bytes.
    EXPECT_FALSE(db->get_file(0x01000001));
  }
}

TEST(DatDatabase, LeafRootAndMissingIds) {
  ArchiveWriter w;
  w.add(0x13000000, Bytes{1, 2, 3});
  w.add(0x01000001, Bytes{4, 5});
  auto db = writer::open_image(std::move(w).finish());
  ASSERT_TRUE(db) << db.error().text();

  EXPECT_EQ(ids_of(*db), (std::set<uint32_t>{0x01000001, 0x13000000}));
  EXPECT_EQ(*db->get_file(0x13000000), (Bytes{1, 2, 3}));
  EXPECT_EQ(*db->get_file(0x01000001), (Bytes{4, 5}));
  auto missing = db->get_file(0x2A);
  ASSERT_FALSE(missing);
  ASSERT_NE(missing.error().get<DatError::NotFound>(), nullptr);
  // The id is printed as eight uppercase hex digits: 0x2A becomes 0000002A.
  EXPECT_EQ(missing.error().text(), "File ID 0000002A not found in provider");
}

// Every header field set by hand must come back unchanged; block_size, file_size and root_offset
// come from the writer, as 1024, the image size and 0.
TEST(DatDatabase, KeepsTheHeaderAsReadAndRootZeroIsAnEmptyDirectory) {
  ArchiveWriter w;
  w.add(0x13000000, Bytes{1});
  DatHeader& h = w.header();
  h.magic = 0x11;
  h.dataset = 0x33;
  h.subset = 0x44;
  h.free_head = 0x55;
  h.free_tail = 0x66;
  h.free_count = 0x77;
  h.new_lru = 0x88;
  h.old_lru = 0x99;
  h.use_lru = 0xAA;
  h.master_map_id = 0xBB;
  h.engine_version = 0xCC;
  h.game_version = 0xDD;
  for (size_t i = 0; i < 16; ++i) h.version_string[i] = static_cast<uint8_t>(0xF0 + i);
  h.version_minor = 0xEE;
  const DatHeader expected = h;
  // Root 0 is read as an empty directory even though record 0x13000000 was written, so its lookup
  // fails below.
  w.set_root(0);
  const Bytes image = std::move(w).finish();

  auto db = writer::open_image(image);
  ASSERT_TRUE(db) << db.error().text();
  const DatHeader& got = db->header();
  EXPECT_EQ(std::tuple(got.magic, got.block_size, got.file_size, got.dataset, got.subset,
                       got.free_head, got.free_tail, got.free_count, got.root_offset, got.new_lru,
                       got.old_lru, got.use_lru, got.master_map_id, got.engine_version,
                       got.game_version, got.version_string, got.version_minor),
            std::tuple(expected.magic, 1024u, static_cast<uint32_t>(image.size()),
                       expected.dataset, expected.subset, expected.free_head, expected.free_tail,
                       expected.free_count, 0u, expected.new_lru, expected.old_lru,
                       expected.use_lru, expected.master_map_id, expected.engine_version,
                       expected.game_version, expected.version_string, expected.version_minor));
  EXPECT_TRUE(db->entries().empty());
  EXPECT_FALSE(db->get_file(0x13000000));
}

// A root over 62 one-entry leaves (leaf j holds id 0x1000 + j): which
// children the walk reads depends on the root's entry count and branches.
TEST(DatDatabase, InnerNodeReadsChildrenZeroToCountSkippingZeroBranches) {
  struct Case {
    const char* name;
    uint32_t count;
    std::vector<int> branches;  // nonzero branch indices
    std::vector<int> read;      // children expected to be read
  };
  std::vector<int> all(62);
  for (int j = 0; j < 62; ++j) all[j] = j;
  // An inner node reads children 0 through count, skipping zero branches: count 2 reads children
  // 0, 1 and 2, and 61 entries give 62 children.
  const Case cases[] = {
      {"children beyond the count are ignored", 2, {0, 1, 2, 3}, {0, 1, 2}},
      {"a zero branch is skipped, the next still read", 2, {0, 2, 3}, {0, 2}},
      {"no entries, one child", 0, {0, 1}, {0}},
      {"a full node has 62 children", 61, all, all},
      {"a zero first branch makes a leaf", 2, {1, 2}, {}},
  };
  for (const Case& c : cases) {
    ArchiveWriter w;
    RawNode root;
    for (int j : c.branches) {
      // Each child is a one-entry leaf written before the root, so its offset is known when the
      // root is built.
      root.branches[j] = w.write_node({.entries = {entry(0x1000 + j)}});
    }
    // Root entry ids start at 0x100 so they never collide with the leaf ids from 0x1000.
    for (uint32_t i = 0; i < c.count; ++i) root.entries.push_back(entry(0x100 + i));
    w.set_root(w.write_node(root));
    auto db = writer::open_image(std::move(w).finish());
    ASSERT_TRUE(db) << c.name << ": " << db.error().text();

    std::set<uint32_t> expected;
    for (uint32_t i = 0; i < c.count; ++i) expected.insert(0x100 + i);
    for (int j : c.read) expected.insert(0x1000 + j);
    EXPECT_EQ(ids_of(*db), expected) << c.name;
  }
}

TEST(DatDatabase, LaterEntriesInWalkOrderWin) {
  ArchiveWriter w;
  const DatFileEntry in_root = w.add(7, Bytes{'r', 'o', 'o', 't'}, {.version = 1});
  const DatFileEntry in_child = w.add(7, Bytes{'c', 'h', 'i', 'l', 'd'}, {.version = 2});
  const uint32_t left = w.write_node({.entries = {entry(9, 1), in_child}});
  const uint32_t right = w.write_node({.entries = {entry(9, 3)}});
  // Two entries mean children 0 to 2 are read; branch 1 stays zero and is skipped, so walk order
  // is root, left, right.
  RawNode root{.entries = {in_root, entry(8)}};
  root.branches[0] = left;
  root.branches[2] = right;
  w.set_root(w.write_node(root));
  auto db = writer::open_image(std::move(w).finish());
  ASSERT_TRUE(db) << db.error().text();

  // The left child's entry for id 7 follows the root's in walk order, and the right child's id 9
  // (version 3) follows the left child's (version 1).
  EXPECT_EQ(db->entries().at(7).version, 2u);
  EXPECT_EQ(*db->get_file(7), (Bytes{'c', 'h', 'i', 'l', 'd'}));
  EXPECT_EQ(db->entries().at(9).version, 3u);
}

TEST(DatDatabase, GathersChainsBlockByBlockAndLastBlocksWhole) {
  std::mt19937 rng(3);
  struct Case {
    const char* name;
    size_t size;
    ChainLayout layout;
  };
  // With 1024-byte blocks each payload is 1020 bytes: 2000 = 1020 + 980, 3000 = 1020 + 1980, and
  // 2040 fills exactly two blocks.
  const Case cases[] = {
      {"two blocks apart: 1020 bytes, then 980", 2000, ChainLayout::Scattered},
      {"one block whose pointer is 0 holds all 2000 bytes", 2000, ChainLayout::OverLong},
      {"one linked block, then 1980 bytes after the last pointer", 3000, ChainLayout::OverLong},
      {"many blocks apart", 50000, ChainLayout::Scattered},
      {"payload exactly fills its blocks", 2040, ChainLayout::Contiguous},
  };
  ArchiveWriter w(1024);
  std::vector<std::pair<DatFileEntry, Bytes>> stored;
  for (const Case& c : cases) {
    Bytes data = record_bytes(rng, c.size, false);
    stored.emplace_back(w.add(static_cast<uint32_t>(stored.size() + 1), data, {.layout = c.layout}),
                        std::move(data));
  }
  Bytes image = std::move(w).finish();

  uint32_t first_pointer;
  // The over-long 2000-byte record must sit in a single block whose next pointer is already 0.
  std::memcpy(&first_pointer, image.data() + stored[1].first.offset, 4);
  ASSERT_EQ(first_pointer, 0u);
  // The exactly filled chain's last pointer leads nowhere; it is never
  // followed because the size is reached before it.
  put_u32(image, stored[4].first.offset + 1024, 0xFFFFFFF0);

  auto db = writer::open_image(image);
  ASSERT_TRUE(db) << db.error().text();
  for (size_t i = 0; i < stored.size(); ++i) {
    auto bytes = db->get_file(stored[i].first.id);
    ASSERT_TRUE(bytes) << cases[i].name << ": " << bytes.error().text();
    EXPECT_EQ(*bytes, stored[i].second) << cases[i].name;
  }
}

TEST(DatDatabase, SizeZeroReadsNothing) {
  ArchiveWriter w;
  // Offsets far past the end still give empty bytes, so a size of 0 is answered before any block
  // is read, bit flags or not.
  w.add_entry({.id = 1, .offset = 0xFFFFFF00, .size = 0});
  w.add_entry({.bit_flags = 1, .id = 2, .offset = 0xFFFFFF00, .size = 0});
  auto db = writer::open_image(std::move(w).finish());
  ASSERT_TRUE(db) << db.error().text();
  for (uint32_t id : {1u, 2u}) {
    auto bytes = db->get_file(id);
    ASSERT_TRUE(bytes) << bytes.error().text();
    EXPECT_TRUE(bytes->empty());
  }
}

TEST(DatDatabase, ChainsTheFileCannotSupplyFailWithIoAndLeaveTheDatabaseUsable) {
  ArchiveWriter w(1024);
  const DatFileEntry good = w.add(1, Bytes(3000, 0x5A));
  const DatFileEntry top_bit = w.add(2, Bytes(3000, 0x11));
  // The root node comes last, as two blocks; its second block ends the file.
  const uint32_t root = w.end_offset();
  // Id 10 starts past the end, ids 11 and 12 ask for far more than the file holds (bit flag or
  // not), and id 13 starts in the file's last block, where only 1020 bytes follow its pointer
  // against the 1500 it needs.
  w.set_root(w.write_node({.entries = {
                               good,
                               top_bit,
                               {.id = 10, .offset = root + 8192, .size = 10},
                               {.id = 11, .offset = good.offset, .size = 0xFFFFFF00},
                               {.bit_flags = 1, .id = 12, .offset = good.offset, .size = 0xFFFFFF00},
                               {.id = 13, .offset = root + 1024, .size = 1500},
                           }}));
  Bytes image = std::move(w).finish();
  ASSERT_EQ(image.size(), root + 2048u);
  // A next pointer is an offset as stored: the top bit is no flag.
  put_u32(image, top_bit.offset, 0x80000000u | (top_bit.offset + 1024));

  auto db = writer::open_image(image);
  ASSERT_TRUE(db) << db.error().text();
  for (uint32_t id : {2u, 10u, 11u, 12u, 13u}) {
    auto bytes = db->get_file(id);
    ASSERT_FALSE(bytes) << id;
    ASSERT_NE(bytes.error().get<DatError::Io>(), nullptr) << bytes.error().debug();
    EXPECT_EQ(bytes.error().text(), "IO error: failed to fill whole buffer") << id;
    // Each failed read must leave the database able to serve the good record.
    EXPECT_EQ(*db->get_file(1), Bytes(3000, 0x5A));
  }
}

TEST(DatDatabase, HeaderCutShortNamesTheFirstMissingField) {
  struct Case {
    size_t length;
    const char* context;
    const char* cause;
  };
  // Each length cuts the image just inside the named field; the cut at 0x181 lands in
  // version_string, whose cause reads kEndOfBlock rather than kEndOfData.
  const Case cases[] = {
      {0, "While parsing field 'magic' in DatHeader", kEndOfData},
      {0x146, "While parsing field 'block_size' in DatHeader", kEndOfData},
      {0x163, "While parsing field 'root_offset' in DatHeader", kEndOfData},
      {0x181, "While parsing field 'version_string' in DatHeader", kEndOfBlock},
      {0x18F, "While parsing field 'version_minor' in DatHeader", kEndOfData},
  };
  ArchiveWriter w;
  w.add(1, Bytes{1});
  Bytes image = std::move(w).finish();
  for (const Case& c : cases) {
    // The full image is valid; only its first `length` bytes are opened.
    auto db = writer::open_image(std::span(image).first(c.length));
    ASSERT_FALSE(db) << c.length;
    auto* read = db.error().get<DatError::BinRead>();
    ASSERT_NE(read, nullptr) << db.error().debug();
    EXPECT_EQ(read->error.message(), c.cause) << c.length;
    EXPECT_EQ(read->error.contexts(), Contexts{c.context}) << c.length;
  }
}

TEST(DatDatabase, EntryCountAbove61RunsOffTheNode) {
  ArchiveWriter w;
  // A count of 62 with only 61 entries written makes the reader look for a 62nd entry, and it runs
  // out at that entry's first field, bit_flags.
  RawNode root{.count = 62};
  for (uint32_t i = 0; i < 61; ++i) root.entries.push_back(entry(i + 1));
  w.set_root(w.write_node(root));
  auto db = writer::open_image(std::move(w).finish());
  ASSERT_FALSE(db);
  auto* read = db.error().get<DatError::BinRead>();
  ASSERT_NE(read, nullptr) << db.error().debug();
  EXPECT_EQ(read->error.message(), kEndOfData);
  EXPECT_EQ(read->error.contexts(), Contexts{"While parsing field 'bit_flags' in DatFileEntry"});
}

// Counts the entries in /proc/self/fd; both calls count the same way, so only the difference
// between them matters.
size_t open_descriptors() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator{}));
}

TEST(DatDatabase, CorruptDirectoriesFailTheOpen) {
  struct Case {
    const char* name;
    // Builds the hostile archive; returns the offset named in the expected
    // text, if any.
    std::function<uint32_t(ArchiveWriter&)> build;
    std::function<void(Bytes&)> edit;
    std::string expected;
  };
  // Gives a node one entry fewer than its children, so count + 1 reaches every listed branch.
  auto inner = [](std::initializer_list<uint32_t> children) {
    RawNode node;
    size_t j = 0;
    for (uint32_t child : children) node.branches[j++] = child;
    node.entries.assign(children.size() - 1, entry(0));
    return node;
  };
  const Case cases[] = {
      {"root beyond the end",
       [](ArchiveWriter& w) { w.set_root(w.end_offset() + 8192); return 0u; }, {},
       "IO error: failed to fill whole buffer"},
      {"branch beyond the end",
       [&](ArchiveWriter& w) {
         // The first child is a valid empty leaf, so the failure comes from the second branch
         // alone.
         w.set_root(w.write_node(inner({w.write_node({}), w.end_offset() + 8192})));
         return 0u;
       },
       {}, "IO error: failed to fill whole buffer"},
      {"node that is its own child",
       [&](ArchiveWriter& w) {
         // write_node places the node at the current end offset, so taking that offset first makes
         // the node's only branch point at itself.
         const uint32_t self = w.end_offset();
         w.set_root(w.write_node(inner({self})));
         return self;
       },
       {}, "Corruption detected: directory node at 0x{:08X} is reached twice"},
      {"two nodes in a cycle",
       [&](ArchiveWriter& w) {
         // The first node points ahead to the second, written at first + 2048, and the second,
         // which is the root, points back; the walk root, first, root reaches the root node twice.
         const uint32_t first = w.end_offset();
         // Each node takes two blocks: the second node follows at +2048.
         w.write_node(inner({first + 2048}));
         w.set_root(w.write_node(inner({first})));
         return first + 2048;
       },
       {}, "Corruption detected: directory node at 0x{:08X} is reached twice"},
      {"subtree shared by two branches",
       [&](ArchiveWriter& w) {
         const uint32_t leaf = w.write_node({.entries = {entry(1)}});
         w.set_root(w.write_node(inner({leaf, leaf})));
         return leaf;
       },
       {}, "Corruption detected: directory node at 0x{:08X} is reached twice"},
      {"block size 4", [](ArchiveWriter&) { return 0u; },
       [](Bytes& image) { put_u32(image, kBlockSizeField, 4); },
       "Corruption detected: block size 4 leaves no room for block payload"},
      {"block size 0 with an empty directory", [](ArchiveWriter&) { return 0u; },
       [](Bytes& image) {
         // With root 0 no directory node is read, yet block size 0 is still rejected.
         put_u32(image, kBlockSizeField, 0);
         put_u32(image, kRootOffsetField, 0);
       },
       "Corruption detected: block size 0 leaves no room for block payload"},
  };
  // Counted before the loop, so every failed open below must close whatever it opened.
  const size_t descriptors = open_descriptors();
  for (const Case& c : cases) {
    ArchiveWriter w(1024);
    w.add(1, Bytes{1, 2, 3});
    const uint32_t named = c.build(w);
    Bytes image = std::move(w).finish();
    if (c.edit) c.edit(image);
    auto db = writer::open_image(image);
    ASSERT_FALSE(db) << c.name;
    // fmt::runtime is needed because the format string is not a literal; texts with no placeholder
    // ignore `named`.
    EXPECT_EQ(db.error().text(), fmt::format(fmt::runtime(c.expected), named)) << c.name;
  }
  EXPECT_EQ(open_descriptors(), descriptors) << "a failed open leaves its file open";
}

// A chain of nested nodes far deeper than any real directory: the walk
// needs no call stack for it, and each deeper node's entry for id 7 wins.
TEST(DatDatabase, WalksDeepDirectoriesInDepthFirstOrder) {
  constexpr uint32_t kDepth = 10000;
  // Each node fits one block, so the 10000 nodes are laid one after another.
  ArchiveWriter w(kNodeSize + kBlockPointerSize);  // one block per node
  uint32_t below = 0;
  // Nodes are written from the deepest (level 9999) up to the root (level 0), so each one's child
  // offset already exists.
  for (uint32_t level = kDepth; level-- > 0;) {
    // Two entries mean children 0 to 2 are read; each level adds a unique id 0x10000 + level
    // beside id 7.
    RawNode node{.entries = {entry(7, level), entry(0x10000 + level)}};
    node.branches[0] = below;  // children 1 and 2 are zero
    below = w.write_node(node);
  }
  w.set_root(below);
  auto db = writer::open_image(std::move(w).finish());
  ASSERT_TRUE(db) << db.error().text();
  // 10000 unique ids plus id 7 make kDepth + 1 entries, and the deepest node's id 7 entry carries
  // version kDepth - 1, which is 9999.
  EXPECT_EQ(db->entries().size(), kDepth + 1);
  EXPECT_EQ(db->entries().at(7).version, kDepth - 1);
}

TEST(DatDatabase, MissingFileIsAPathError) {
  const std::filesystem::path path = "no-such-directory/client_portal.dat";
  auto db = DatDatabase::open(path);
  ASSERT_FALSE(db);
  auto* error = db.error().get<DatError::PathError>();
  ASSERT_NE(error, nullptr) << db.error().debug();
  EXPECT_EQ(error->path, path);
  // The text joins the path as given with the system's message for the failed open.
  EXPECT_EQ(db.error().text(),
            "Failed to open file at no-such-directory/client_portal.dat: No such file or directory");
}

}  // namespace
}  // namespace torvanel::dat
