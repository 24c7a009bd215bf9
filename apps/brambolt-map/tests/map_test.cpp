// Maps of bake directories written here and of real bakes, read back with
// libpng.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "colour_scale.hpp"
#include "content.hpp"
#include "map_picture.hpp"
#include "map_support.hpp"
#include "torvanel/bake/placement_line.hpp"
#include "torvanel/bake/version.hpp"
#include "torvanel/test_support/bake_fixture.hpp"
#include "torvanel/test_support/process.hpp"

namespace torvanel::map {
namespace {

namespace fs = std::filesystem;
using test_support::ProcessResult;
using test_support::read_file;

// Runs the built brambolt-map executable and captures its exit status, standard output and
// standard error.
ProcessResult run_map(std::vector<std::string> args) {
  return test_support::run_program(BRAMBOLT_MAP_EXE, std::move(args));
}

class Map : public test_support::BakeFixture {
 protected:
  fs::path png() const { return tmp.path() / "map.png"; }

  // Runs brambolt-map and reads its picture back.
  Decoded draw(std::vector<std::string> args) {
    // Every run writes the same map.png under the fixture's temporary directory.
    args.insert(args.end(), {"--png", png().string()});
    ProcessResult r = run_map(args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // decode_png gives width 0 when libpng cannot read the file, and the next check catches that.
    Decoded d = decode_png(png());
    EXPECT_GT(d.width, 0) << "not a PNG libpng reads";
    return d;
  }

  // The colour at the middle of landblock `lb`'s square.
  static Rgb square_colour(const Decoded& d, const MapLayout& l, uint16_t lb) {
    const auto [x, y] = l.square_origin(lb);
    // The square's middle is checked, clear of its edges and of the frame.
    return d.at(x + l.square / 2, y + l.square / 2);
  }
};

TEST_F(Map, OneSquarePerLandblockAsTheWorldLiesColouredByCount) {
  // Two columns (A9, AA) by three rows (B4 to B6); AAB5 and AAB6 are not
  // in the bake.
  const fs::path out = tmp.path() / "bake";
  // placements(0) writes an empty placement file, which sets low to 0.
  write_bake(out, {{0xA9B4, placements(0)},
                   {0xA9B5, placements(12)},
                   {0xA9B6, placements(40)},
                   {0xAAB4, placements(12)}});
  const Decoded d = draw({"--out", out.string()});
  auto content = map_content(out, std::nullopt);
  ASSERT_TRUE(content) << content.error().report();
  const MapLayout l = map_layout(*content);
  ASSERT_EQ(d.width, l.width);
  ASSERT_EQ(d.height, l.height);
  // A bounding box of 2 columns by 3 rows gives 1024 / 3 = 341, which is capped at 48.
  EXPECT_EQ(l.square, 48);
  EXPECT_EQ(content->low, 0u);
  EXPECT_EQ(content->high, 40u);

  // Column to the right, row upwards: A9B6 in the top left corner, AAB4
  // at the foot of the right column.
  auto at_square = [&](int column, int row_from_top) {
    // 48 is the square size checked above, and 24 puts the sample in the middle of the square.
    return d.at(l.map_left + column * 48 + 24, l.map_top + row_from_top * 48 + 24);
  };
  EXPECT_EQ(at_square(0, 0), viridis(1));    // A9B6, the most
  EXPECT_EQ(at_square(0, 2), viridis(0));    // A9B4, empty file: the least
  // Both landblocks hold 12 placements, which is 0.3 of the way from 0 to 40, so their colour is
  // neither end of the scale.
  EXPECT_EQ(at_square(0, 1), at_square(1, 2));  // A9B5 and AAB4 hold as many
  EXPECT_NE(at_square(0, 1), viridis(0));
  EXPECT_NE(at_square(0, 1), viridis(1));
  // The squares lie inside the bounding box but have no placement file, so they keep the
  // background.
  EXPECT_EQ(at_square(1, 0), kBackground);  // AAB6: not baked
  EXPECT_EQ(at_square(1, 1), kBackground);  // AAB5: not baked
  EXPECT_EQ(square_colour(d, l, 0xA9B6), at_square(0, 0));

  // The colour bar: the most at its top, the least at its foot.
  EXPECT_EQ(d.at(l.bar_left + 8, l.bar_top), viridis(1));
  // The bar's bottom row is bar_top + bar_height - 1.
  EXPECT_EQ(d.at(l.bar_left + 8, l.bar_top + l.bar_height - 1), viridis(0));

  // The PNG holds the chunk type "tEXt", then the keyword "Title" and a NUL, then the title text.
  // The string is given a length of 10 so that the NUL is kept.
  EXPECT_NE(read_file(png()).find(std::string("tEXtTitle\0", 10) +
                                  "mode ace-compat, Region 0x13000000: placements per landblock"),
            std::string::npos);
}

TEST(MapLayout, SquareShrinksWithTheAreaAndThePictureKeepsAMinimumSize) {
  struct Case {
    std::vector<uint16_t> landblocks;
    int columns, rows, square;
  };
  // Each expectation follows from the bounding box: 0xA9B4 to 0xB0BB is 8 by 8, so 128 is capped
  // at 48; 22 rows give 46; 33 rows give 31; 128 columns give 8; 255 and 256 both give 4.
  const Case cases[] = {
      {{0xA9B4}, 1, 1, 48},
      {{0xA9B4, 0xB0BB}, 8, 8, 48},
      {{0x1020, 0x1035}, 1, 22, 46},
      {{0x1020, 0x1040}, 1, 33, 31},
      {{0x0000, 0x7F3F}, 128, 64, 8},
      {{0x0000, 0xFEFE}, 255, 255, 4},
      {{0x0000, 0xFFFF, 0x80FF}, 256, 256, 4},
  };
  for (const Case& c : cases) {
    // low 0 and high 9 give the labels one digit each.
    MapContent content{"mode ace-compat, Region 0x13000000", "placements per landblock", {}, 0, 9};
    for (uint16_t lb : c.landblocks) content.values[lb] = 1;
    const MapLayout l = map_layout(content);
    SCOPED_TRACE(fmt::format("0x{:04X}", c.landblocks.back()));
    EXPECT_EQ(l.columns, c.columns);
    EXPECT_EQ(l.rows, c.rows);
    EXPECT_EQ(l.square, c.square);
    EXPECT_GE(l.width, l.bar_left + 16);
    EXPECT_GE(l.width, l.map_left + c.columns * c.square);
    EXPECT_GE(l.height, l.map_top + c.rows * c.square);
    // A single square still gives 68 + 128 + 16 = 212 pixels of height, because of the bar's
    // minimum height.
    EXPECT_GE(l.height, 160);
    // Even at 256 columns the map is 4 * 256 = 1024 pixels wide, so only margins, bar and labels
    // come on top.
    EXPECT_LE(l.width, 1400);
    const Raster picture = draw_map(content);
    EXPECT_EQ(picture.width(), l.width);
    EXPECT_EQ(picture.height(), l.height);
  }
}

TEST_F(Map, DiffCountsTheObjectsThatDifferByKey) {
  std::vector<brambolt::Placement> mine = placements(10), theirs = placements(10);
  theirs[2].x += 1;                   // moved
  theirs[7].obj_id = 0x01000002;      // another model
  theirs.erase(theirs.begin() + 4);   // gone
  theirs.push_back(placements(11)[10]);  // new
  // Swapping only changes the file's order; keyed_lines sorts by key, so it adds nothing to the
  // count.
  std::swap(theirs[0], theirs[1]);    // order alone is no difference
  const fs::path a = tmp.path() / "a", b = tmp.path() / "b";
  write_bake(a, {{0xA9B4, mine}, {0xA9B5, placements(6)}, {0xA9B6, placements(4)}});
  write_bake(b, {{0xA9B4, theirs}, {0xA9B5, placements(6)}, {0xAAB4, placements(3)}},
             brambolt::BakeMode::Strict);
  auto content = map_content(a, b);
  ASSERT_TRUE(content) << content.error().report();
  // 0xA9B4 counts 2 changed lines + 1 removed + 1 added = 4. 0xA9B5 has the same bytes on both
  // sides, so 0. 0xA9B6 is only in a and counts its 4 lines; 0xAAB4 is only in b and counts its 3.
  EXPECT_EQ(content->values,
            (LandblockValues{{0xA9B4, 4}, {0xA9B5, 0}, {0xA9B6, 4}, {0xAAB4, 3}}));
  EXPECT_EQ(content->low, 0u);
  EXPECT_EQ(content->high, 4u);
  // The heading comes from the first bake's manifest, and the subheading names the other bake's
  // mode.
  EXPECT_EQ(content->heading, "mode ace-compat, Region 0x13000000");
  EXPECT_EQ(content->subheading,
            "objects that differ from mode strict, Region 0x13000000");
}

TEST_F(Map, DiffOfARealBakeWithItselfPaintsZeroEverywhere) {
  world.add_landblock(0xA9B4);
  world.add_house(0xA9B4);
  world.add_landblock(0xA9B5, test_support::Ground::Bare);
  world.add_landblock(0xAAB6);
  ProcessResult baked = bake("0xA9B4..0xAAB6");
  ASSERT_EQ(baked.exit_status, 0) << baked.err;

  // Compared with itself, every file has the same bytes on both sides, so every value is 0.
  const Decoded d = draw({"--out", out_dir().string(), "--diff", out_dir().string()});
  auto content = map_content(out_dir(), out_dir());
  ASSERT_TRUE(content) << content.error().report();
  EXPECT_EQ(content->values, (LandblockValues{{0xA9B4, 0}, {0xA9B5, 0}, {0xAAB6, 0}}));
  const MapLayout l = map_layout(*content);
  ASSERT_EQ(d.width, l.width);
  // With all values 0, high is not above low, so every square takes viridis(0).
  for (uint16_t lb : {0xA9B4, 0xA9B5, 0xAAB6}) EXPECT_EQ(square_colour(d, l, lb), viridis(0));
  // These landblocks lie inside the bounding box from A9 to AA and B4 to B6 but were not baked.
  for (uint16_t lb : {0xA9B6, 0xAAB4, 0xAAB5}) EXPECT_EQ(square_colour(d, l, lb), kBackground);

  // The other mode moves every object of the scenery landblocks up or down.
  const fs::path strict = tmp.path() / "strict";
  ProcessResult r = test_support::run_brambolt(
      {"--dat-dir", dat_dir().string(), "--landblocks", "0xA9B4..0xAAB6", "--out",
       strict.string(), "--mode", "strict"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  auto diff = map_content(out_dir(), strict);
  ASSERT_TRUE(diff) << diff.error().report();
  // The bare landblock has no scenery objects to move, so its files match across modes.
  EXPECT_EQ(diff->values.at(0xA9B5), 0u);
  EXPECT_GT(diff->values.at(0xA9B4), 0u);
  EXPECT_GT(diff->values.at(0xAAB6), 0u);
}

TEST_F(Map, UnreadableOrMalformedInputNamesTheFileAndLine) {
  const fs::path out = tmp.path() / "bake", other = tmp.path() / "other";
  const std::string manifest = (out / "bake-source.sha256").string();
  const std::string lb_file = (out / "0xA9B4.scenery.jsonl").string();
  std::string good_line;
  bake::append_placement_line(good_line, placements(1)[0]);
  struct Case {
    std::string what;
    std::function<void()> spoil;
    bool diff;
    std::string err;  // a substring of standard error
  };
  // replace removes the file before writing it again.
  auto replace = [](const std::string& path, const std::string& text) {
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << text;
  };
  auto manifest_with = [&](std::string_view from, std::string_view to) {
    std::string text = read_file(manifest);
    // Only the first occurrence of `from` in the manifest is replaced.
    text.replace(text.find(from), from.size(), to);
    replace(manifest, text);
  };
  const Case cases[] = {
      {"no manifest", [&] { fs::remove(manifest); }, false, "Error: read " + manifest},
      {"bad Region", [&] { manifest_with("0x13000000", "0xZ"); }, false,
       manifest + ":5: region-did"},
      {"bad mode", [&] { manifest_with("ace-compat", "fast"); }, false,
       manifest + ":6: bake-mode"},
      {"no mode", [&] { manifest_with("bake-mode", "bake_mode"); }, false,
       manifest + ": no bake-mode line"},
      {"no directory", [&] { fs::remove_all(out); }, false, "Error: read " + manifest},
      {"no placement files", [&] { fs::remove(lb_file); }, false, ": no placement files"},
      {"cut short", [&] { replace(lb_file, good_line + "{\"obj_id\""); }, false,
       lb_file + ":2: the last line has no line feed"},
      {"blank line", [&] { replace(lb_file, good_line + "\n" + good_line); }, false,
       lb_file + ":2: blank line"},
      {"not a file", [&] { fs::remove(lb_file); fs::create_directory(lb_file); }, false,
       "Error: read " + lb_file},
      {"no key", [&] { replace(lb_file, good_line + "{\"obj_id\":\"0x01000001\"}\n"); }, true,
       lb_file + ":2: no source_cell_x that fits 32 bits"},
      {"key too wide",
       [&] {
         std::string line = good_line;
         // 18 is the length of "\"source_obj_idx\":0". The new value, 4294967296, is 2^32, one
         // past the largest 32-bit value.
         line.replace(line.find("\"source_obj_idx\":0"), 18, "\"source_obj_idx\":4294967296");
         replace(lb_file, line);
       },
       true, lb_file + ":1: no source_obj_idx that fits 32 bits"},
      {"key twice", [&] { replace(lb_file, good_line + good_line); }, true,
       lb_file + ":2: the object of line 1 again (source cell (0, 0), object 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both bakes are rebuilt for every case, so one case's damage does not carry over into the
    // next.
    fs::remove_all(out);
    fs::remove_all(other);
    write_bake(out, {{0xA9B4, placements(1)}});
    // The other bake holds two placements, so its file's bytes differ and --diff has to parse both
    // files. Key errors can only appear that way; without --diff, only the lines are counted.
    write_bake(other, {{0xA9B4, placements(2)}});
    c.spoil();
    std::vector<std::string> args{"--out", out.string(), "--png", png().string()};
    if (c.diff) args.insert(args.end(), {"--diff", other.string()});
    ProcessResult r = run_map(args);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // When the run fails, no PNG is left behind.
    EXPECT_FALSE(fs::exists(png()));
  }
}

TEST_F(Map, UsageErrorsHelpAndVersion) {
  write_bake(out_dir(), {{0xA9B4, placements(1)}});
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_or_err;  // a substring of the output
  };
  const std::string png_path = png().string();
  // The cases cover missing required options, an unknown option, --diff given without a value, a
  // PNG path in a directory that does not exist (status 1, not a usage error), and help and
  // version output (status 0).
  const Case cases[] = {
      {{}, 2, "--out is required"},
      {{"--out", out_dir().string()}, 2, "--png is required"},
      {{"--out", out_dir().string(), "--png", png_path, "--colour", "x"}, 2, "--colour"},
      {{"--out", out_dir().string(), "--png", png_path, "--diff"}, 2, "--diff"},
      {{"--out", out_dir().string(), "--png", (tmp.path() / "no" / "m.png").string()}, 1,
       "Error: write "},
      {{"--help"}, 0, "--diff OTHER"},
      {{"--version"}, 0, fmt::format("brambolt-map {}\n", bake::kVersion)},
  };
  for (const Case& c : cases) {
    ProcessResult r = run_map(c.args);
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    EXPECT_NE((r.out + r.err).find(c.out_or_err), std::string::npos) << r.out << r.err;
    // Usage errors, help, version and a failed write all end without a map.png.
    EXPECT_FALSE(fs::exists(png()));
  }
}

}  // namespace
}  // namespace torvanel::map
