/*
 * Tests the Region record decoder and its sub-structure decoders against hand-laid byte layouts
 * and against the writer library's encoders. Each layout test builds a structure twice through one
 * lambda. The first build uses 0xEE padding that the decoder must skip, and the second uses zero
 * padding that re-encoding must reproduce. Round-trip tests cover the presence mask and every
 * name-length remainder. The remaining tests check where a record ends, that cuts and oversized
 * counts fail with the end-of-data error, and what mask writer::minimal_region sets.
 */
#include "torvanel/dat/file_type/region.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "record_test_support.hpp"
#include "torvanel/writer/encode_region.hpp"

namespace torvanel::dat {
namespace {

using common::Reader;
using writer::ByteWriter;
using writer::encode;
using writer::full_region;

// Every text of a Region record has its 2-byte length at a multiple of 4, so
// the padding after it depends only on the text's length mod 4.
constexpr size_t kPadAfterName[4] = {2, 1, 0, 3};

// Padding in hand-laid records; the decoders must skip it unread.
constexpr uint8_t kJunk = 0xEE;

// Writes `n` copies of `byte`, so one builder lambda can lay out both the junk-padded and the
// zero-padded form.
void fill(ByteWriter& w, size_t n, uint8_t byte) {
  for (size_t i = 0; i < n; ++i) w.u8(byte);
}

// Writes a length-prefixed text and its padding, assuming the 2-byte length starts at a multiple
// of 4. For "c", the length and text take 3 bytes, so kPadAfterName[1] adds 1 byte. For "ab" they
// take 4 bytes, so kPadAfterName[2] adds none.
void name(ByteWriter& w, const std::string& text, uint8_t pad) {
  w.pstring(text);
  fill(w, kPadAfterName[text.size() % 4], pad);
}

// This non-template overload wins over the template below for a Region, so expect_layout can
// rewrite whole records and sub-structures alike.
Bytes written(const Region& region) { return encode(region); }

// A sub-structure is written on its own, through writer::write into a fresh ByteWriter.
template <class T>
Bytes written(const T& value) {
  ByteWriter w;
  writer::write(w, value);
  return w.take();
}

// `build(pad)` lays out a T by hand with `pad` in every padding byte. With
// junk padding it must decode, all of it, to `expected`; writing the result
// back must give the layout with zero padding.
template <class T, class Build>
void expect_layout(Build build, const T& expected) {
  // The junk-padded form is the one that gets decoded, so a decoder that read padding into a field
  // would fail the comparison below.
  const Bytes bytes = build(kJunk);
  auto decoded = decode<T>(bytes);
  ASSERT_TRUE(decoded) << decoded.error().text();
  // The consumed length must cover the whole layout, so no trailing field may be left unread.
  EXPECT_EQ(consumed<T>(bytes), bytes.size());
  EXPECT_EQ(*decoded, expected);
  // Rewriting must give the zero-padded form: the encoder writes zeros, never the junk it was
  // given.
  EXPECT_EQ(written(*decoded), build(0));
}

// A GameTime up to its first count.
void calendar_head(ByteWriter& w) {
  // These 24 bytes are an f64, three u32 and an empty name whose 2-byte length is followed by 2
  // padding bytes. The next word is the times_of_day count.
  w.f64(0);
  w.u32(0);
  w.u32(0);
  w.u32(0);
  name(w, "", 0);
}

TEST(GameTime, LayoutWithPaddingAfterEveryText) {
  GameTime expected;
  expected.value_f64 = 1.5;
  expected.value_1 = 1;
  expected.value_2 = 2;
  expected.value_3 = 3;
  expected.name = "c";
  expected.times_of_day = {{10, true, "ab"}, {11, false, "xyz"}};
  expected.name_list = {"", "q"};
  expected.seasons = {{20, "wint"}};
  expect_layout(
      [](uint8_t pad) {
        ByteWriter w;
        w.f64(1.5);
        w.u32(1);
        w.u32(2);
        w.u32(3);
        name(w, "c", pad);
        // Two times of day follow, each a u32, a flag word and a name. The flag words 1 and 0
        // decode as true and false.
        w.u32(2);
        w.u32(10);
        w.u32(1);
        name(w, "ab", pad);
        w.u32(11);
        w.u32(0);
        name(w, "xyz", pad);
        // name_list holds two texts; the empty one still takes 2 padding bytes.
        w.u32(2);
        name(w, "", pad);
        name(w, "q", pad);
        // One season: a u32 and its name. "wint" ends 2 bytes past alignment, so 2 padding bytes
        // close the calendar.
        w.u32(1);
        w.u32(20);
        name(w, "wint", pad);
        return w.take();
      },
      expected);
}

TEST(GameTime, TimeOfDayFlagIsAnyNonzeroWord) {
  // The flag is read from a whole u32 word. The values 2 and 0x80000000 show that it is not
  // compared against 1 or narrowed to its low byte.
  for (auto [stored, flag] : {std::pair{0u, false}, {1u, true}, {2u, true}, {0x80000000u, true}}) {
    ByteWriter w;
    w.u32(5);
    w.u32(stored);
    // The text's length sits at offset 8, so "ab" ends aligned and needs no padding.
    w.pstring("ab");
    Reader r(w.data());
    auto time_of_day = TimeOfDay::read(r);
    ASSERT_TRUE(time_of_day);
    EXPECT_EQ(time_of_day->flag, flag) << stored;
  }
}

TEST(SkyDesc, LayoutWithDayGroupAndSkyTimes) {
  SkyTimeOfDay sky_time;
  // The values 11..21 fill the eleven words that come before the entries count.
  for (uint32_t i = 0; i < 11; ++i) sky_time.values[i] = 11 + i;
  sky_time.entries = {{31, 32, 33, 34, 35, 36}, {41, 42, 43, 44, 45, 46}};
  SkyDesc expected{-2.5, 7.75, {{100, "dusk", {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, {sky_time}}}};
  expect_layout(
      [&](uint8_t pad) {
        ByteWriter w;
        w.f64(-2.5);
        w.f64(7.75);
        // One day group: a u32, its name, a count of 1 with one 9-word entry, then its sky times.
        w.u32(1);
        w.u32(100);
        name(w, "dusk", pad);  // ends 2 past a multiple of 4
        w.u32(1);
        for (uint32_t v = 1; v <= 9; ++v) w.u32(v);
        // One sky time: eleven words, then a count of 2 six-word entries.
        w.u32(1);
        for (uint32_t v : sky_time.values) w.u32(v);
        w.u32(2);
        for (const auto& entry : sky_time.entries) {
          for (uint32_t v : entry) w.u32(v);
        }
        return w.take();
      },
      expected);
}

// The structure holds no texts, so the builder ignores the padding byte. 4 (ambient count) + 4
// (value) + 4 (entry count) + 3 × 20 entry bytes = 72.
TEST(SoundDesc, OneAmbientWithThreeEntriesIs72Bytes) {
  SoundDesc expected{{{5, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}}}}};
  expect_layout(
      [](uint8_t) {
        ByteWriter w;
        w.u32(1);
        w.u32(5);
        w.u32(3);
        for (uint32_t v = 1; v <= 15; ++v) w.u32(v);
        EXPECT_EQ(w.size(), 72u);
        return w.take();
      },
      expected);
}

// Seven words are present but only six belong to RegionMisc. Position 24 = 6 × 4 shows that the
// seventh is left for whatever follows.
TEST(RegionMisc, IsSixWordsAndReadsNothingMore) {
  ByteWriter w;
  for (uint32_t v = 1; v <= 7; ++v) w.u32(v);
  Reader r(w.data());
  auto misc = RegionMisc::read(r);
  ASSERT_TRUE(misc);
  EXPECT_EQ(*misc, (RegionMisc{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(r.position(), 24u);
}

TEST(SceneDesc, LayoutWithEmptyScenesList) {
  SceneDesc expected{{{7, {0x12000001, 0x12000002}}, {8, {}}}};
  expect_layout(
      [](uint8_t) {
        ByteWriter w;
        w.u32(2);
        w.u32(7);
        w.u32(2);
        w.u32(0x12000001);
        w.u32(0x12000002);
        // The second scene type has an empty scenes list, written as a lone zero count.
        w.u32(8);
        w.u32(0);
        return w.take();
      },
      expected);
}

TEST(TerrainDesc, LayoutWithPaddingAfterTypeNamesAndEmptyLists) {
  TerrainDesc expected;
  expected.terrain_types = {{"g", 3, {1, 0}}, {"", 4, {}}};
  expected.desc_value_1 = 5;
  expected.desc_value_2 = 6;
  expected.pair_list_1 = {{7, 8}};
  expected.pair_list_3 = {{9, 10}, {11, 12}};
  expected.record_list = {{13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}};
  expect_layout(
      [](uint8_t pad) {
        ByteWriter w;
        w.u32(2);
        // "g" has its length at offset 4 and takes 1 padding byte; the empty name at offset 24
        // takes 2.
        name(w, "g", pad);
        w.u32(3);
        w.u32(2);
        w.u32(1);
        w.u32(0);
        name(w, "", pad);
        w.u32(4);
        w.u32(0);
        // desc_value_1 and desc_value_2 follow the terrain types directly.
        w.u32(5);
        w.u32(6);
        w.u32(1);
        w.u32(7);
        w.u32(8);
        // The list between pair_list_1 and pair_list_3 stays empty in `expected`: a lone zero
        // count.
        w.u32(0);
        w.u32(2);
        for (uint32_t v = 9; v <= 12; ++v) w.u32(v);
        w.u32(1);
        for (uint32_t v = 13; v <= 23; ++v) w.u32(v);
        return w.take();
      },
      expected);
}

// A whole record laid out by hand, for every remainder of the region name's
// length: header, padding, land values and table, calendar, then the
// optional descriptors in the order sky, sound, scene, terrain, misc.
TEST(Region, LayoutForEveryNameAlignment) {
  // full_region(1) supplies the calendar and the descriptors, which the builder writes through the
  // writer library. Only the header and land fields are laid out by hand.
  const Region parts = full_region(1);
  for (size_t length = 0; length < 4; ++length) {
    SCOPED_TRACE(length);
    Region expected = parts;
    expected.id = 0x13000001;
    expected.header_value_1 = 7;
    expected.header_value_2 = 8;
    // The name's length field sits at offset 12, so lengths 0..3 give padding of 2, 1, 0 and 3
    // bytes.
    expected.name = std::string(length, 'n');
    expected.land_value_1 = -1;
    expected.land_value_2 = 2;
    expected.land_value_3 = 3.5f;
    expected.land_value_4 = 4;
    expected.land_value_5 = -5;
    expected.land_value_6 = 6.5f;
    expected.land_value_7 = 0xDEADBEEF;
    expected.land_value_8 = 8;
    // Every table entry is distinct, so a shifted entry shows: code 3 gives 1.5.
    for (int code = 0; code < 256; ++code) expected.land_height_table[code] = code * 0.5f;
    // The mask must name all four optional descriptors that the builder writes after it.
    // terrain_desc is written without any bit.
    expected.parts_mask = 0x213;
    expect_layout(
        [&](uint8_t pad) {
          ByteWriter w;
          w.u32(0x13000001);
          w.u32(7);
          w.u32(8);
          name(w, expected.name, pad);
          w.i32(-1);
          w.i32(2);
          w.f32(3.5f);
          w.i32(4);
          w.i32(-5);
          w.f32(6.5f);
          w.u32(0xDEADBEEF);
          w.u32(8);
          for (int code = 0; code < 256; ++code) w.f32(code * 0.5f);
          writer::write(w, parts.game_time);
          w.u32(0x213);
          writer::write(w, *parts.sky_desc);
          writer::write(w, *parts.sound_desc);
          writer::write(w, *parts.scene_desc);
          writer::write(w, parts.terrain_desc);
          writer::write(w, *parts.region_misc);
          return w.take();
        },
        expected);
  }
}

// Each optional descriptor is present exactly when its bit is set; other
// bits change nothing but are kept.
TEST(Region, RoundTripsEveryMaskAndNameLength) {
  // 0xFDEC is 0xFFFF with the four bits of 0x213 cleared, and 0xFFFFFFFF sets every bit. The other
  // masks set one bit or none.
  for (uint32_t mask : {0x000u, 0x001u, 0x002u, 0x010u, 0x200u, 0x213u, 0xFFFFFFFFu, 0xFDECu}) {
    for (size_t length = 0; length < 4; ++length) {
      SCOPED_TRACE(testing::Message() << "mask " << mask << " name length " << length);
      Region expected = full_region(length);
      expected.parts_mask = mask;
      // A descriptor whose bit is clear is dropped from the expectation, so the decoded record
      // must lack it too. terrain_desc has no bit and always stays.
      if (!(mask & Region::kSkyBit)) expected.sky_desc.reset();
      if (!(mask & Region::kSoundBit)) expected.sound_desc.reset();
      if (!(mask & Region::kSceneBit)) expected.scene_desc.reset();
      if (!(mask & Region::kMiscBit)) expected.region_misc.reset();
      const auto bytes = encode(expected);
      auto decoded = Region::unpack(bytes);
      ASSERT_TRUE(decoded) << decoded.error().text();
      EXPECT_EQ(*decoded, expected);
      // Bisection over Region::unpack must land on the end of the encoded record.
      EXPECT_EQ(consumed<Region>(bytes), bytes.size());
    }
  }
}

TEST(Region, EndsAfterTheLastDescriptorItsMaskNames) {
  Region without_misc = full_region();
  // With the misc bit cleared, the record must end right after the terrain descriptor.
  without_misc.parts_mask &= ~Region::kMiscBit;
  without_misc.region_misc.reset();
  const auto ends_after_terrain = encode(without_misc);
  EXPECT_EQ(decode_error<Region>(ends_after_terrain), "decoded");

  // The same record claiming a misc descriptor it does not have.
  auto full = encode(full_region());
  // This drops the six misc words (24 bytes) while the mask still names misc, so the decoder runs
  // short of data.
  Bytes cut(full.begin(), full.end() - 24);
  EXPECT_EQ(decode_error<Region>(cut), kEndOfData);

  // Trailing bytes are left unread.
  const size_t record_size = full.size();
  // Five bytes appended after a complete record must neither change the result nor count as
  // consumed.
  full.insert(full.end(), {1, 2, 3, 4, 5});
  auto decoded = Region::unpack(full);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, full_region());
  EXPECT_EQ(consumed<Region>(full), record_size);
}

// Cut anywhere, padding included, a record fails with the bare end-of-data
// error: no field context, no partial result.
TEST(Region, EveryTruncationFailsWithEndOfData) {
  // Every cut, including one inside a name's padding, must give kEndOfData with an empty context
  // list.
  expect_every_cut<Region>(encode(full_region(1)), [](size_t) {
    return std::optional<CutFailure>(CutFailure{kEndOfData, Contexts{}});
  });
}

// A count of 4 billion must end in the end-of-data error, not in an attempt
// to reserve storage for it.
TEST(Region, HugeDeclaredCountsFailWithEndOfData) {
  using Prefix = void (*)(ByteWriter&);
  // Each case gives the decoder to run and the bytes that come before the count of the named list.
  struct Case {
    const char* list;
    std::string (*decode)(std::span<const uint8_t>);
    Prefix prefix;
  };
  const Case cases[] = {
      {"terrain_types", decode_error<TerrainDesc>, [](ByteWriter&) {}},
      {"TerrainType scene_types", decode_error<TerrainDesc>,
       [](ByteWriter& w) {
         // One terrain type with an empty padded name and its u32, so the next word is that type's
         // scene_types count.
         w.u32(1);
         name(w, "", 0);
         w.u32(0);
       }},
      {"pair_list_1", decode_error<TerrainDesc>,
       [](ByteWriter& w) {
         // No terrain types, then desc_value_1 and desc_value_2.
         w.u32(0);
         w.u32(0);
         w.u32(0);
       }},
      {"record_list", decode_error<TerrainDesc>,
       [](ByteWriter& w) {
         // No terrain types, the two desc values, then three empty pair lists.
         for (int i = 0; i < 6; ++i) w.u32(0);
       }},
      {"scene_types", decode_error<SceneDesc>, [](ByteWriter&) {}},
      {"scenes", decode_error<SceneDesc>,
       [](ByteWriter& w) {
         // One scene type keyed 0, then its scenes count.
         w.u32(1);
         w.u32(0);
       }},
      {"ambient_descs", decode_error<SoundDesc>, [](ByteWriter&) {}},
      {"AmbientSTBDesc entries", decode_error<SoundDesc>,
       [](ByteWriter& w) {
         // One ambient desc with value 0, then its entries count.
         w.u32(1);
         w.u32(0);
       }},
      {"day_groups", decode_error<SkyDesc>,
       [](ByteWriter& w) {
         // The two f64 values that precede the day_groups count.
         w.f64(0);
         w.f64(0);
       }},
      {"DayGroup entries", decode_error<SkyDesc>,
       [](ByteWriter& w) {
         w.f64(0);
         w.f64(0);
         // One day group made of a u32 and an empty name, then its entries count.
         w.u32(1);
         w.u32(0);
         name(w, "", 0);
       }},
      {"sky_times", decode_error<DayGroup>,
       [](ByteWriter& w) {
         // A DayGroup read alone: a u32, an empty name and no entries, then its sky_times count.
         w.u32(0);
         name(w, "", 0);
         w.u32(0);
       }},
      {"SkyTimeOfDay entries", decode_error<SkyTimeOfDay>,
       [](ByteWriter& w) {
         // The eleven words that come before the entries count.
         for (int i = 0; i < 11; ++i) w.u32(0);
       }},
      {"times_of_day", decode_error<GameTime>, calendar_head},
      {"name_list", decode_error<GameTime>,
       [](ByteWriter& w) {
         calendar_head(w);
         // An empty times_of_day list comes before the name_list count.
         w.u32(0);
       }},
      {"seasons", decode_error<GameTime>,
       [](ByteWriter& w) {
         calendar_head(w);
         // Empty times_of_day and name_list lists come before the seasons count.
         w.u32(0);
         w.u32(0);
       }},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    c.prefix(w);
    // The declared count is followed by only 64 zero bytes, far too few for that many elements.
    // Decoding must therefore run out of data instead of failing in some other way.
    w.u32(0xFFFFFFFF);
    w.zeros(64);
    EXPECT_EQ(c.decode(w.data()), kEndOfData) << c.list;
  }
}

TEST(MinimalRegion, DecodesToItselfWithSceneDescExactlyWhenGiven) {
  const Region bare = writer::minimal_region();
  // Called with no arguments, minimal_region names no optional descriptor in its mask.
  EXPECT_EQ(bare.parts_mask, 0u);
  EXPECT_EQ(bare.land_height_table[255], 510.0f);

  const Region with_scenes = writer::minimal_region(
      {{"grass", 0, {0, 1}}}, SceneDesc{{{0, {0x12000001}}, {0, {}}}});
  // Giving a SceneDesc sets the scene bit and no other bit.
  EXPECT_EQ(with_scenes.parts_mask, Region::kSceneBit);

  // Both regions must come back unchanged through encode and Region::unpack.
  for (const Region& region : {bare, with_scenes}) {
    auto decoded = Region::unpack(encode(region));
    ASSERT_TRUE(decoded) << decoded.error().text();
    EXPECT_EQ(*decoded, region);
  }
}

}  // namespace
}  // namespace torvanel::dat
