// Draws landblocks of the small test world and checks the picture against
// what the real bake writes for the same archives.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "colour.hpp"
#include "render.hpp"
#include "torvanel/bake/placement_line.hpp"
#include "torvanel/test_support/brambolt.hpp"
#include "torvanel/test_support/process.hpp"
#include "torvanel/test_support/temp_dir.hpp"
#include "torvanel/test_support/world.hpp"
#include "view.hpp"

namespace torvanel::preview {
namespace {

namespace fs = std::filesystem;
using brambolt::BakeMode;
using test_support::ProcessResult;
using test_support::read_file;

// The landblock that gets the house; SetUp also writes its neighbour 0xA9B5 with bare ground, and
// the tests use that one only where a landblock with nothing placed is needed.
constexpr uint16_t kLb = 0xA9B4;

// Counts matches that overlap too, because each search restarts one character past the start of
// the last match: "aaa" holds "aa" twice. An empty `what` matches at every position, giving
// text.size() + 1.
size_t occurrences(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The program's path when it is installed, else empty.
fs::path find_program(std::string_view name) {
  // Looks only in these fixed directories, not along PATH; the first one holding the name wins.
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    fs::path candidate = fs::path(dir) / name;
    if (fs::exists(candidate)) return candidate;
  }
  return {};
}

// Each test gets a fresh temporary directory and world. SetUp writes the archives under tmp/dat
// before the test body runs, so a test that changes `world` must call write again before baking.
class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    world.add_landblock(kLb);
    world.add_house(kLb);
    world.add_landblock(0xA9B5, test_support::Ground::Bare);
    // Runs after every landblock and house has been added; the archives hold only what the world
    // holds at this point.
    world.write(dat_dir());
  }

  fs::path dat_dir() const { return tmp.path() / "dat"; }

  // Bakes in process rather than through the program. A failed bake records a non-fatal failure
  // with the error's report and yields an empty view, so the test goes on and fails on its later
  // checks.
  LandblockView view(uint16_t lb, BakeMode mode) const {
    auto baked = bake_view(dat_dir(), test_support::kRegionId, lb, mode);
    EXPECT_TRUE(baked) << (baked ? "" : baked.error().report());
    return baked ? *baked : LandblockView{};
  }

  // The JSON Lines file the real bake writes for `lb` in `mode`.
  std::string baked_file(uint16_t lb, BakeMode mode) const {
    // The id is formatted as four upper-case hex digits both on the command line and in the file
    // name read back: 0xA9B4 reads out/0xA9B4.scenery.jsonl.
    fs::path out = tmp.path() / "out";
    ProcessResult r = test_support::run_brambolt(
        {"--dat-dir", dat_dir().string(), "--landblocks", fmt::format("0x{:04X}", lb), "--out",
         out.string(), "--mode", std::string(brambolt::bake_mode_name(mode))});
    // Non-fatal, so the file is still read and compared, and a mismatch shows as well.
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return read_file(out / fmt::format("0x{:04X}.scenery.jsonl", lb));
  }

  test_support::TempDir tmp;
  test_support::World world;
};

TEST_F(Preview, DrawsExactlyWhatTheBakePlaces) {
  for (BakeMode mode : {BakeMode::AceCompat, BakeMode::Strict}) {
    SCOPED_TRACE(brambolt::bake_mode_name(mode));
    const LandblockView v = view(kLb, mode);
    std::string lines;
    // Rebuilds the JSON Lines text with the bake's own line writer, so the view's objects must
    // match the program's output byte for byte and in the same order.
    for (const PlacedObject& o : v.objects) bake::append_placement_line(lines, o.placement);
    EXPECT_EQ(lines, baked_file(kLb, mode));
    // Checked after the comparison so that two equally empty outputs cannot pass as a match.
    ASSERT_GT(v.objects.size(), 10u);
    ASSERT_EQ(v.buildings.size(), 1u);

    const std::string svg = render_svg(v);
    EXPECT_EQ(occurrences(svg, R"(<g class="object">)"), v.objects.size());
    EXPECT_EQ(occurrences(svg, R"(<rect class="building")"), 1u);
    int road_cells = 0;
    // A landblock is 8 by 8 cells; the picture must mark exactly the cells that is_road_cell
    // reports.
    for (uint32_t cx = 0; cx < 8; ++cx) {
      for (uint32_t cy = 0; cy < 8; ++cy) road_cells += is_road_cell(v.terrain, cx, cy);
    }
    EXPECT_EQ(occurrences(svg, R"(class="road-cell")"), static_cast<size_t>(road_cells));
    EXPECT_EQ(occurrences(svg, R"(class="road-vertex")"), 1u);  // the world has one road vertex
    // AceCompat draws a split line in each of the 64 cells and Strict draws none.
    EXPECT_EQ(occurrences(svg, R"(class="split")"), mode == BakeMode::AceCompat ? 64u : 0u);
    EXPECT_NE(svg.find(fmt::format("Landblock 0xA9B4 · mode {}", brambolt::bake_mode_name(mode))),
              std::string::npos);

    // Every model once in the legend, in its colour, with its count.
    std::map<uint32_t, size_t> per_model;
    for (const PlacedObject& o : v.objects) ++per_model[o.placement.obj_id];
    for (const auto& [id, n] : per_model) {
      EXPECT_NE(svg.find(fmt::format("0x{:08X} × {}</text>", id, n)), std::string::npos) << id;
      // Each model's colour at this opacity must appear exactly once, so two models that share a
      // colour fail here.
      EXPECT_EQ(occurrences(svg, fmt::format(R"(fill="{}" fill-opacity="0.6")", model_colour(id))),
                1u);
    }
  }
}

TEST_F(Preview, PictureParsesAsXmlAndRenders) {
  const fs::path svg = tmp.path() / "lb.svg";
  const fs::path xmllint = find_program("xmllint");
  const fs::path rsvg = find_program("rsvg-convert");
  // The same svg path is written on both passes. After the loop it holds the --show-dropped
  // picture, and that is the one rsvg-convert renders.
  for (bool show_dropped : {false, true}) {
    std::vector<std::string> args{"--dat-dir", dat_dir().string(), "--landblock", "0xa9b4",
                                  "--svg", svg.string()};
    if (show_dropped) args.push_back("--show-dropped");
    ProcessResult r = test_support::run_program(BRAMBOLT_PREVIEW_EXE, args);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // No --mode is passed, so the program's picture is compared with an AceCompat render.
    EXPECT_EQ(read_file(svg),
              render_svg(view(kLb, BakeMode::AceCompat), {.show_dropped = show_dropped}));
    // XML parsing is checked only when xmllint is found; otherwise the pass checks the program's
    // output alone.
    if (!xmllint.empty()) {
      ProcessResult parsed = test_support::run_program(xmllint, {"--noout", svg.string()});
      EXPECT_EQ(parsed.exit_status, 0) << parsed.err;
      EXPECT_EQ(parsed.err, "");
    }
  }
  if (rsvg.empty()) GTEST_SKIP() << "rsvg-convert is not installed";
  const fs::path png = tmp.path() / "lb.png";
  ProcessResult rendered = test_support::run_program(rsvg, {"-o", png.string(), svg.string()});
  EXPECT_EQ(rendered.exit_status, 0) << rendered.err;
  // The file must begin with the standard 8-byte PNG signature.
  EXPECT_TRUE(read_file(png).starts_with("\x89PNG\r\n\x1a\n"));
  // Skips only after the render check has run, so a machine without xmllint reports the test as
  // skipped even when the PNG passed.
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
}

TEST_F(Preview, DashWritesThePictureToStandardOutput) {
  test_support::ProcessSpec spec;
  spec.program = BRAMBOLT_PREVIEW_EXE;
  spec.args = {"--dat-dir", dat_dir().string(), "--landblock", "0xA9B4", "--svg", "-"};
  // With "-" taken as a file name, the picture would land here, and the check at the end would
  // catch it.
  spec.cwd = tmp.path();  // where a file named "-" would land
  ProcessResult r = test_support::run_checked(spec);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Standard output must hold the whole picture and nothing else.
  EXPECT_EQ(r.out, render_svg(view(kLb, BakeMode::AceCompat)));
  EXPECT_FALSE(fs::exists(tmp.path() / "-"));
}

TEST_F(Preview, ShowDroppedDrawsEveryDroppedCandidateWithItsFate) {
  for (BakeMode mode : {BakeMode::AceCompat, BakeMode::Strict}) {
    SCOPED_TRACE(brambolt::bake_mode_name(mode));
    const LandblockView v = view(kLb, mode);
    std::map<brambolt::Fate, size_t> per_fate;
    size_t with_position = 0;
    for (const brambolt::Candidate& c : v.dropped) {
      EXPECT_NE(c.fate, brambolt::Fate::Placed);
      ++per_fate[c.fate];
      // The bool adds 0 or 1. Only candidates dropped at the Position stage or later have
      // coordinates to draw.
      with_position += brambolt::stage_of(c.fate) >= brambolt::Stage::Position;
    }
    // The house and the road vertex each drop objects.
    EXPECT_GT(per_fate[brambolt::Fate::Building], 0u);
    EXPECT_GT(per_fate[brambolt::Fate::Road], 0u);

    const std::string plain = render_svg(v);
    // Without show_dropped, the picture has neither dropped markers nor their legend section.
    EXPECT_EQ(occurrences(plain, R"(class="dropped")"), 0u);
    EXPECT_EQ(plain.find("Dropped candidates"), std::string::npos);

    const std::string svg = render_svg(v, {.show_dropped = true});
    // Dropped candidates must not replace placed objects: the object count stays the same.
    EXPECT_EQ(occurrences(svg, R"(class="dropped")"), with_position);
    EXPECT_EQ(occurrences(svg, R"(<g class="object">)"), v.objects.size());
    for (const auto& [fate, n] : per_fate) {
      const std::string name(brambolt::fate_name(fate));
      // Fates from before the Position stage have no marker and appear only in the legend.
      if (brambolt::stage_of(fate) >= brambolt::Stage::Position) {
        EXPECT_EQ(occurrences(svg, fmt::format(R"(data-fate="{}"><title>{}: )", name, name)), n)
            << name;
      }
      EXPECT_NE(svg.find(fmt::format(">{} ({})", name, n)), std::string::npos) << name;
    }
    // The frequency fate is listed with a note that its candidates have no position.
    EXPECT_NE(svg.find(">frequency (" + std::to_string(per_fate[brambolt::Fate::Frequency]) +
                       "), no position<"),
              std::string::npos);
    EXPECT_NE(svg.find(fmt::format("; {} candidates dropped</text>", v.dropped.size())),
              std::string::npos);

    // A candidate the house blocks names the house and its own footprint.
    auto blocked = std::ranges::find(v.dropped, brambolt::Fate::Building, &brambolt::Candidate::fate);
    ASSERT_NE(blocked, v.dropped.end());
    EXPECT_NE(svg.find(fmt::format("<title>building: 0x{:08X} from vertex ({}, {}) object {}, "
                                   "scene 0x{:08X}; at ({:.6f}, {:.6f})",
                                   blocked->obj_id, blocked->cell_x, blocked->cell_y,
                                   blocked->obj_idx, blocked->scene_id, blocked->x, blocked->y)),
              std::string::npos);
    // "building 0" is the index of the only building in this world.
    EXPECT_NE(svg.find(fmt::format(", footprint ({:.2f}, {:.2f}) to ({:.2f}, {:.2f}); meets "
                                   "building 0</title>",
                                   blocked->footprint.min_x, blocked->footprint.min_y,
                                   blocked->footprint.max_x, blocked->footprint.max_y)),
              std::string::npos);
  }
}

TEST_F(Preview, BareLandblockAndUnreadableBuildingsStillDraw) {
  // 0xA9B5 was written with bare ground in SetUp.
  LandblockView bare = view(0xA9B5, BakeMode::AceCompat);
  EXPECT_TRUE(bare.objects.empty());
  EXPECT_NE(render_svg(bare).find("no objects placed"), std::string::npos);

  // Replaces the buildings record with three bytes so that parsing it fails, then rewrites the
  // archives.
  world.cell[test_support::buildings_id(kLb)] = {1, 2, 3};  // cut short
  world.write(dat_dir());
  LandblockView v = view(kLb, BakeMode::AceCompat);
  // A buildings record that fails to parse is a warning, not an error: the view keeps its terrain
  // and objects.
  EXPECT_TRUE(v.buildings.empty());
  ASSERT_TRUE(v.buildings_warning);
  EXPECT_TRUE(
      v.buildings_warning->starts_with("LB 0xA9B4: LandblockInfo 0xA9B4FFFE parse failed: "));
  // The warning is drawn into the picture XML-escaped.
  EXPECT_NE(render_svg(v).find(xml_escape(*v.buildings_warning)), std::string::npos);
  const fs::path svg = tmp.path() / "lb.svg";
  ProcessResult r = test_support::run_program(BRAMBOLT_PREVIEW_EXE, {"--dat-dir", dat_dir().string(), "--landblock",
                                               "0xA9B4", "--svg", svg.string()});
  EXPECT_EQ(r.exit_status, 0);
  // The program still exits with 0 and prints the same warning on standard error, prefixed with
  // "warning: ".
  EXPECT_EQ(r.err, "warning: " + *v.buildings_warning + "\n");
}

TEST_F(Preview, FailuresAndUsageErrors) {
  const std::string dat = dat_dir().string();
  const std::string svg = (tmp.path() / "lb.svg").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // a substring of standard error
  };
  // Status 1 marks failures while running (a record not found, a directory that cannot be opened,
  // a file that cannot be written); status 2 marks usage errors found while parsing.
  const Case cases[] = {
      {{"--dat-dir", dat, "--landblock", "0xAAB4", "--svg", svg},
       1,
       "Error: LB 0xAAB4: CellLandblock 0xAAB4FFFF not in cell.dat\n"},
      {{"--dat-dir", dat, "--landblock", "0xA9B4", "--region-did", "0x13000002", "--svg", svg},
       1,
       "Error: fetch Region 0x13000002 from portal.dat"},
      {{"--dat-dir", (tmp.path() / "none").string(), "--landblock", "0xA9B4", "--svg", svg},
       1,
       "Error: open "},
      {{"--dat-dir", dat, "--landblock", "0xA9B4", "--svg", (tmp.path() / "no" / "x.svg").string()},
       1,
       "Error: write "},
      {{"--dat-dir", dat, "--landblock", "0x10000", "--svg", svg},
       2,
       "Error: landblock id `0x10000` is wider than 16 bits"},
      {{"--dat-dir", dat, "--landblock", "zz", "--svg", svg}, 2, "Error: parse hex u32 `zz`"},
      {{"--dat-dir", dat, "--landblock", "0xA9B4", "--mode", "Strict", "--svg", svg},
       2,
       "Error: --mode parse error: unknown BakeMode `Strict`"},
      {{"--dat-dir", dat, "--landblock", "0xA9B4"}, 2, "--svg"},
  };
  for (const Case& c : cases) {
    ProcessResult r = test_support::run_program(BRAMBOLT_PREVIEW_EXE, c.args);
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // No case may leave lb.svg behind. The write-failure case aims at a different path, so this
    // check covers the other cases.
    EXPECT_FALSE(fs::exists(svg)) << c.err;
  }
}

}  // namespace
}  // namespace torvanel::preview
