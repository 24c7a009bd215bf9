// Runs the executable over writer-built archives and checks the whole run:
// the files written and not written, standard error and the exit status.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "torvanel/bake/caches.hpp"
#include "torvanel/bake/placement_line.hpp"
#include "torvanel/bake/sha256.hpp"
#include "torvanel/common/reader.hpp"
#include "torvanel/test_support/bake_fixture.hpp"

namespace torvanel::tools {
namespace {

namespace fs = std::filesystem;
using bake::append_placement_line;
using bake::sha256_file;
using brambolt::BakeMode;
using test_support::buildings_id;
using test_support::Ground;
using test_support::mask_log_times;
using test_support::ProcessResult;
using test_support::read_dir_files;
using test_support::read_file;
using test_support::terrain_id;

// A hashing failure fails the test and yields an empty string instead of throwing, so the
// comparison that uses the result then fails visibly with the path reported.
std::string sha256_of(const fs::path& path) {
  auto hash = sha256_file(path);
  EXPECT_TRUE(hash.has_value()) << path;
  return hash.value_or("");
}

// Each placement is one newline-ended line, so the newline count is the placement count the log
// reports; an empty text counts 0.
size_t line_count(std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Recomputes in-process, through the same bake library and the fixture's world, what the
// executable must write, so the tests can compare its files byte for byte.
class BakeRun : public test_support::BakeFixture {
 protected:
  // The JSON Lines text landblock `lb` must get: the engine's placements
  // for the world's records, with or without the landblock's buildings.
  std::string expected_jsonl(uint16_t lb, BakeMode mode, bool with_buildings = true) const {
    const dat::DatDatabase portal = world.open_portal();
    // Both records are decoded from the fixture's raw bytes; a decode failure is reported here
    // before the dereferences below.
    auto region = dat::Region::unpack(world.portal.at(test_support::kRegionId));
    auto cell = dat::CellLandblock::unpack(world.cell.at(terrain_id(lb)));
    EXPECT_TRUE(region.has_value() && cell.has_value());
    bake::SceneCache scenes;
    bake::MeshCache meshes;
    std::vector<brambolt::Footprint> buildings;
    // Footprints come only from a buildings record the world really holds; passing with_buildings
    // false gives the bake without the house, which the tests use to prove that the house changes
    // the output.
    if (with_buildings && world.cell.contains(buildings_id(lb))) {
      auto info = dat::LandblockInfo::unpack(world.cell.at(buildings_id(lb)));
      EXPECT_TRUE(info.has_value());
      buildings = bake::building_footprints(*info, meshes, portal);
    }
    std::string text;
    // The 16-bit landblock id goes into the high half of the 32-bit id, e.g. 0xA9B4 becomes
    // 0xA9B40000.
    for (const auto& p : bake::bake_landblock(*region, *cell, uint32_t{lb} << 16, scenes, meshes,
                                              portal, buildings, mode)) {
      append_placement_line(text, p);
    }
    return text;
  }

  // The manifest of a run over the world as written, with Region 0x13000000.
  std::string manifest(uint64_t baked, uint64_t skipped,
                       std::string_view mode = "ace-compat") const {
    // The archive hashes are read at call time, so the manifest reflects the archives as they are
    // now; e.g. manifest(3, 1) ends with "landblocks\t3 baked, 1 skipped".
    return fmt::format(
        "client_portal.dat\t{}\n"
        "client_cell_1.dat\t{}\n"
        "client_local_English.dat\t{}\n"
        "bake-tool-version\ttorvanel-brambolt/0.1.0 + brambolt-cli/0.1.0\n"
        "region-did\t0x13000000\n"
        "bake-mode\t{}\n"
        "landblocks\t{} baked, {} skipped\n",
        sha256_of(dat_dir() / "client_portal.dat"), sha256_of(dat_dir() / "client_cell_1.dat"),
        sha256_of(dat_dir() / "client_local_English.dat"), mode, baked, skipped);
  }

  // The run index's line for landblock `lb`'s placement file as it stands.
  std::string index_line(uint16_t lb) const {
    // Two spaces separate the hash from the name, the layout sha256sum --check reads. The hash is
    // of the file now on disk, so calling this after a run checks the index against what was
    // written.
    return fmt::format("{}  0x{:04X}.scenery.jsonl\n", sha256_of(jsonl_path(lb)), lb);
  }

  // Names always use four upper-case hex digits, so a list entry written 0xa9b4 still maps to
  // 0xA9B4.scenery.jsonl.
  std::string jsonl_path(uint16_t lb) const {
    return (out_dir() / fmt::format("0x{:04X}.scenery.jsonl", lb)).string();
  }
};

TEST_F(BakeRun, BakesEveryListedLandblockThenWritesTheManifestAndTheSummary) {
  world.add_landblock(0xA9B4);
  world.add_house(0xA9B4);
  world.add_landblock(0xA9B5);
  world.add_landblock(0xAAB4, Ground::Bare);  // 0xAAB5 has no terrain record
  // The range spans both bytes as a rectangle, x 0xA9..0xAA by y 0xB4..0xB5, giving 0xA9B4,
  // 0xA9B5, 0xAAB4 and 0xAAB5 (the log's "4 LBs"); the debug filter adds the per-landblock lines
  // checked below.
  auto debug = spec("0xA9B4..0xAAB5", {"--verbose"});
  debug.env.emplace_back("SPDLOG_LEVEL", "brambolt=debug");
  ProcessResult r = test_support::run_brambolt(debug);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "");

  const std::string a9b4 = expected_jsonl(0xA9B4, BakeMode::AceCompat);
  const std::string a9b5 = expected_jsonl(0xA9B5, BakeMode::AceCompat);
  // The fixture means something: the house keeps objects out, every scene
  // and kind of model lands.
  ASSERT_NE(a9b4, expected_jsonl(0xA9B4, BakeMode::AceCompat, false));
  for (const char* model : {"0x01000001", "0x01000002", "0x02000001"}) {
    ASSERT_NE(a9b5.find(model), std::string::npos) << model;
  }
  const size_t n4 = line_count(a9b4), n5 = line_count(a9b5);
  // Guards against a fixture that bakes almost nothing, which would leave the comparisons below
  // with little to catch.
  ASSERT_GT(n4, 50u);

  const std::map<std::string, std::string> files = read_dir_files(out_dir());
  // Each sidecar holds only the hash and a newline, unlike the index. 0xAAB4's bare ground bakes
  // to an empty file; the skipped 0xAAB5 gets neither a file nor a sidecar.
  const std::map<std::string, std::string> expected_files = {
      {"0xA9B4.scenery.jsonl", a9b4},
      {"0xA9B4.scenery.jsonl.sha256", sha256_of(jsonl_path(0xA9B4)) + "\n"},
      {"0xA9B5.scenery.jsonl", a9b5},
      {"0xA9B5.scenery.jsonl.sha256", sha256_of(jsonl_path(0xA9B5)) + "\n"},
      {"0xAAB4.scenery.jsonl", ""},
      {"0xAAB4.scenery.jsonl.sha256",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"},
      {"bake-files.sha256", index_line(0xA9B4) + index_line(0xA9B5) + index_line(0xAAB4)},
      {"bake-source.sha256", manifest(3, 1)},
  };
  EXPECT_EQ(files, expected_files);

  // The pre-flight line shows only the first 16 hex digits of each archive's hash.
  auto prefix = [&](const char* archive) { return sha256_of(dat_dir() / archive).substr(0, 16); };
  // The statistics cover the three baked landblocks with 0, n4 and n5 placements, so min is 0, p50
  // is the smaller of n4 and n5, max is the larger, and nonzero_lbs is 2; the skipped 0xAAB5 is
  // counted apart.
  EXPECT_EQ(mask_log_times(r.err),
            fmt::format(
                "[<time> INFO  brambolt] brambolt: --dat-dir={dat} --landblocks=0xA9B4..0xAAB5 "
                "(4 LBs) --region-did=0x13000000 --mode=ace-compat --out={out}\n"
                "[<time> INFO  brambolt] pre-flight ok: portal_hash={portal} cell_hash={cell} "
                "local_hash={local}\n"
                "[<time> DEBUG brambolt] LB 0xA9B4: {n4} placements (1 buildings collide-blocking) "
                "→ {out}/0xA9B4.scenery.jsonl\n"
                "[<time> DEBUG brambolt] LB 0xA9B5: {n5} placements (0 buildings collide-blocking) "
                "→ {out}/0xA9B5.scenery.jsonl\n"
                "[<time> DEBUG brambolt] LB 0xAAB4: 0 placements (0 buildings collide-blocking) "
                "→ {out}/0xAAB4.scenery.jsonl\n"
                "[<time> WARN  brambolt] LB 0xAAB5: CellLandblock 0xAAB5FFFF not in cell.dat — "
                "skipping\n"
                "brambolt done: 3 LBs baked, 1 skipped, placements min/p50/max=0/{p50}/{max} "
                "total={total} nonzero_lbs=2\n",
                fmt::arg("dat", dat_dir().string()), fmt::arg("out", out_dir().string()),
                fmt::arg("portal", prefix("client_portal.dat")),
                fmt::arg("cell", prefix("client_cell_1.dat")),
                fmt::arg("local", prefix("client_local_English.dat")), fmt::arg("n4", n4),
                fmt::arg("n5", n5), fmt::arg("p50", std::min(n4, n5)),
                fmt::arg("max", std::max(n4, n5)), fmt::arg("total", n4 + n5)));
}

TEST_F(BakeRun, QuietRunShowsWarningsAndTheSummaryOnly) {
  world.add_landblock(0x0012, Ground::Bare);
  ProcessResult r = bake(list_file("ids", "0x0012\n0x0013\n"));
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // Without --verbose the INFO lines are gone; only the skip warning and the summary remain on
  // standard error.
  EXPECT_EQ(mask_log_times(r.err),
            "[<time> WARN  brambolt] LB 0x0013: CellLandblock 0x0013FFFF not in cell.dat — "
            "skipping\n"
            "brambolt done: 1 LBs baked, 1 skipped, placements min/p50/max=0/0/0 total=0 "
            "nonzero_lbs=0\n");
  EXPECT_EQ(read_file(out_dir() / "0x0012.scenery.jsonl"), "");
  // A skipped landblock leaves no file at all, not even an empty one.
  EXPECT_FALSE(fs::exists(out_dir() / "0x0013.scenery.jsonl"));
  EXPECT_EQ(read_file(out_dir() / "bake-source.sha256"), manifest(1, 1));
}

TEST_F(BakeRun, ModeDecidesThePlacementsAndIsRecordedByItsCanonicalName) {
  world.add_landblock(0xA9B4);
  const std::string ace = expected_jsonl(0xA9B4, BakeMode::AceCompat);
  // The two modes must differ on this landblock, or the per-case comparison below could not tell
  // them apart.
  ASSERT_NE(ace, expected_jsonl(0xA9B4, BakeMode::Strict));
  struct Case {
    std::string mode;
    BakeMode bake_mode;
    std::string name;
  };
  // Both alternative spellings are accepted and recorded in the manifest under the one name
  // "ace-compat".
  const Case cases[] = {
      {"acecompat", BakeMode::AceCompat, "ace-compat"},
      {"ace_compat", BakeMode::AceCompat, "ace-compat"},
      {"strict", BakeMode::Strict, "strict"},
  };
  for (const Case& c : cases) {
    ProcessResult r = bake("0xA9B4", {"--mode", c.mode});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(read_file(jsonl_path(0xA9B4)), expected_jsonl(0xA9B4, c.bake_mode)) << c.mode;
    EXPECT_EQ(read_file(out_dir() / "bake-source.sha256"), manifest(1, 0, c.name)) << c.mode;
  }
}

TEST_F(BakeRun, AnAbsentStaticObjectRecordIsSilentACorruptOneWarns) {
  world.add_landblock(0xA9B4);
  world.add_house(0xA9B4);
  const std::string without_house = expected_jsonl(0xA9B4, BakeMode::AceCompat, false);
  std::vector<uint8_t> cut = world.cell.at(buildings_id(0xA9B4));
  // Twenty bytes is a truncated record that no longer decodes.
  cut.resize(20);

  // Absent.
  world.cell.erase(buildings_id(0xA9B4));
  ProcessResult r = bake("0xA9B4");
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // With the record absent, no brambolt log line appears at all, and the bake goes on as if the
  // landblock had no buildings.
  EXPECT_EQ(r.err.find("brambolt]"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(jsonl_path(0xA9B4)), without_house);

  // Undecodable: one warning with the decode error, then the same bake.
  world.cell[buildings_id(0xA9B4)] = cut;
  auto debug = spec("0xA9B4");
  debug.env.emplace_back("SPDLOG_LEVEL", "brambolt=debug");
  r = test_support::run_brambolt(debug);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::string err = mask_log_times(r.err);
  EXPECT_NE(err.find("\n[<time> WARN  brambolt] LB 0xA9B4: LandblockInfo 0xA9B4FFFE "
                     "parse failed: Binary read error: failed to fill whole buffer\n"),
            std::string::npos)
      << err;
  // The bad record counts as no buildings, so the bake matches the absent case.
  EXPECT_NE(err.find("placements (0 buildings collide-blocking)"), std::string::npos) << err;
  EXPECT_EQ(read_file(jsonl_path(0xA9B4)), without_house);
}

TEST_F(BakeRun, CorruptTerrainRecordEndsTheRunKeepingWhatWasWritten) {
  for (uint16_t lb : {0xA9B4, 0xA9B5, 0xA9B6}) world.add_landblock(lb);
  // Truncating the middle landblock's terrain lets 0xA9B4 complete first, so the run fails with
  // its files already written and 0xA9B6 is never reached.
  world.cell.at(terrain_id(0xA9B5)).resize(100);
  fs::create_directories(out_dir());
  tmp.write_file("out/bake-source.sha256", "an earlier run's manifest\n");
  tmp.write_file("out/bake-files.sha256", "an earlier run's index\n");

  ProcessResult r = bake("0xA9B4..0xA9B6");
  // A failed run exits 1 with an error chain on standard error and never prints the summary.
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(
      r.err.starts_with("Error: parse CellLandblock 0xA9B5FFFF\n\nCaused by:\n"
                        "    0: Binary read error: failed to fill whole buffer\n"))
      << r.err;
  EXPECT_EQ(r.err.find("brambolt done"), std::string::npos);
  const std::map<std::string, std::string> expected = {
      {"0xA9B4.scenery.jsonl", expected_jsonl(0xA9B4, BakeMode::AceCompat)},
      {"0xA9B4.scenery.jsonl.sha256", sha256_of(jsonl_path(0xA9B4)) + "\n"},
  };
  // The earlier run's manifest and index are gone: they vouched for files
  // this run replaced, and this run is not complete.
  EXPECT_EQ(read_dir_files(out_dir()), expected);
}

// A run that is refused before its first landblock changes nothing in
// --out; one that gets that far removes the earlier manifest first. Only a
// regular file is removed: a directory or a link under the manifest's name
// stays, unfollowed, and the run fails on it at the end as it always has.
TEST_F(BakeRun, AnEarlierManifestGoesWhenTheFirstLandblockIsWritten) {
  world.add_landblock(0xA9B4);
  fs::create_directories(out_dir());
  tmp.write_file("out/bake-source.sha256", "an earlier run's manifest\n");
  // An unknown region id refuses the run before its first landblock, so the earlier manifest is
  // left as it was.
  ProcessResult refused = bake("0xA9B4", {"--region-did", "0x13000099"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(read_dir_files(out_dir()),
            (std::map<std::string, std::string>{
                {"bake-source.sha256", "an earlier run's manifest\n"}}));

  const fs::path victim = tmp.path() / "victim";
  tmp.write_file("victim", "precious");
  // In both cases the final manifest write fails, the entry under the manifest's name is left as
  // found, and the link's target keeps its content.
  for (const bool link : {false, true}) {
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    if (link) {
      fs::create_symlink(victim, out_dir() / "bake-source.sha256");
    } else {
      fs::create_directory(out_dir() / "bake-source.sha256");
    }
    ProcessResult r = bake("0xA9B4");
    EXPECT_EQ(r.exit_status, 1) << link;
    EXPECT_TRUE(r.err.starts_with("Error: write " + (out_dir() / "bake-source.sha256").string()))
        << r.err;
    EXPECT_EQ(fs::is_symlink(out_dir() / "bake-source.sha256"), link);
    // symlink_status looks at the entry itself, so a link to a regular file is not taken for that
    // file.
    EXPECT_EQ(fs::is_directory(fs::symlink_status(out_dir() / "bake-source.sha256")), !link);
    EXPECT_EQ(read_file(victim), "precious");
  }
}

// While one bake holds --out, another ends at once and writes nothing.
TEST_F(BakeRun, ASecondBakeIntoTheSameDirectoryIsRefused) {
  world.add_landblock(0xA9B4);
  fs::create_directories(out_dir());
  tmp.write_file("out/bake-source.sha256", "the running bake's manifest\n");
  // The exclusive flock on the directory itself is what makes the tool refuse; LOCK_NB makes the
  // setup fail at once instead of waiting if the lock is already held.
  const int held = ::open(out_dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  ProcessResult r = bake("0xA9B4");
  EXPECT_EQ(r.exit_status, 1);
  // The refusal is the whole of standard error: nothing is logged before it.
  EXPECT_EQ(r.err, "Error: --out `" + out_dir().string() + "` is in use by another bake\n");
  EXPECT_EQ(read_dir_files(out_dir()),
            (std::map<std::string, std::string>{
                {"bake-source.sha256", "the running bake's manifest\n"}}));

  ::close(held);  // the lock goes with its holder
  ProcessResult after = bake("0xA9B4");
  EXPECT_EQ(after.exit_status, 0) << after.err;
}

TEST_F(BakeRun, RegionThatIsMissingOrDoesNotDecodeEndsTheRun) {
  world.add_landblock(0xA9B4);
  // This region id is not in portal.dat, so the fetch fails before any landblock.
  ProcessResult missing = bake("0xA9B4", {"--region-did", "0x13000001"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.err,
            "Error: fetch Region 0x13000001 from portal.dat\n\nCaused by:\n"
            "    File ID 13000001 not found in provider\n");

  // A Region record cut to 30 bytes is found but does not decode.
  world.portal.at(test_support::kRegionId).resize(30);
  ProcessResult corrupt = bake("0xA9B4");
  EXPECT_EQ(corrupt.exit_status, 1);
  EXPECT_TRUE(
      corrupt.err.starts_with("Error: parse Region 0x13000000\n\nCaused by:\n"
                              "    0: Binary read error: "))
      << corrupt.err;
  // Neither failure writes anything into --out.
  EXPECT_TRUE(fs::is_empty(out_dir()));
}

TEST_F(BakeRun, DuplicatesAreBakedTwiceAndAnEmptyListBakesNothing) {
  world.add_landblock(0xA9B4);
  const size_t n = line_count(expected_jsonl(0xA9B4, BakeMode::AceCompat));
  // A CRLF line end, a comment line and lower-case hex are all accepted; the repeated id is baked
  // twice, so the summary shows 2 baked and total 2n.
  ProcessResult twice = bake(list_file("twice", "0xA9B4\r\n# again\n0xa9b4"));
  ASSERT_EQ(twice.exit_status, 0) << twice.err;
  EXPECT_EQ(twice.err, fmt::format("brambolt done: 2 LBs baked, 0 skipped, placements "
                                   "min/p50/max={0}/{0}/{0} total={1} nonzero_lbs=2\n",
                                   n, 2 * n));
  EXPECT_EQ(read_file(out_dir() / "bake-source.sha256"), manifest(2, 0));
  // Four files: one placement file, its sidecar, the manifest and the index.
  EXPECT_EQ(read_dir_files(out_dir()).size(), 4u);
  EXPECT_EQ(read_file(out_dir() / "bake-files.sha256"), index_line(0xA9B4));

  fs::remove_all(out_dir());
  // With an empty list the run still passes pre-flight and writes an empty index and a manifest;
  // the summary has no placement statistics.
  ProcessResult none = bake(list_file("none", "# nothing\n\n"), {"--verbose"});
  ASSERT_EQ(none.exit_status, 0) << none.err;
  EXPECT_NE(none.err.find("pre-flight ok"), std::string::npos) << none.err;
  EXPECT_TRUE(none.err.ends_with("\nbrambolt done: 0 LBs baked, 0 skipped\n")) << none.err;
  const std::map<std::string, std::string> only_manifest = {{"bake-files.sha256", ""},
                                                            {"bake-source.sha256", manifest(0, 0)}};
  EXPECT_EQ(read_dir_files(out_dir()), only_manifest);

  // 0xB000 has no terrain record, so it is the only skip, and the index stays empty.
  ProcessResult all_skipped = bake("0xB000");
  EXPECT_EQ(all_skipped.exit_status, 0);
  EXPECT_TRUE(all_skipped.err.ends_with("\nbrambolt done: 0 LBs baked, 1 skipped\n"))
      << all_skipped.err;
  EXPECT_EQ(read_file(out_dir() / "bake-source.sha256"), manifest(0, 1));
  EXPECT_EQ(read_file(out_dir() / "bake-files.sha256"), "");
}

// The run index lists the placement files the run wrote, each once at its
// first place in the list, and sha256sum checks the directory against it.
TEST_F(BakeRun, TheRunIndexListsEachWrittenFileOnceInListOrder) {
  world.add_landblock(0xA9B4);
  world.add_landblock(0xA9B5);
  world.add_landblock(0xAAB4, Ground::Bare);
  // Six entries: 0xB000 is skipped, so 5 are baked and 1 skipped. The index keeps only first
  // occurrences in list order (0xA9B5, 0xAAB4, 0xA9B4), even with two jobs.
  ProcessResult r = bake(list_file("ids", "0xA9B5\n0xB000\n0xAAB4\n0xA9B5\n0xA9B4\n0xAAB4\n"),
                         {"--jobs", "2"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(out_dir() / "bake-source.sha256"), manifest(5, 1));
  EXPECT_EQ(read_file(out_dir() / "bake-files.sha256"),
            index_line(0xA9B5) + index_line(0xAAB4) + index_line(0xA9B4));

  // --strict makes sha256sum fail on any malformed index line as well as on a mismatch.
  test_support::ProcessSpec check;
  check.program = "/usr/bin/sha256sum";
  check.args = {"--check", "--strict", "bake-files.sha256"};
  check.cwd = out_dir();
  ProcessResult checked = test_support::run_checked(check);
  EXPECT_EQ(checked.exit_status, 0) << checked.out << checked.err;
  EXPECT_EQ(checked.out,
            "0xA9B5.scenery.jsonl: OK\n0xAAB4.scenery.jsonl: OK\n0xA9B4.scenery.jsonl: OK\n");

  // A file changed after the run no longer checks.
  tmp.write_file("out/0xAAB4.scenery.jsonl", "\n");
  checked = test_support::run_checked(check);
  EXPECT_EQ(checked.exit_status, 1);
  EXPECT_NE(checked.out.find("0xAAB4.scenery.jsonl: FAILED\n"), std::string::npos) << checked.out;
}

TEST_F(BakeRun, RerunReplacesItsOwnFilesAndLeavesOthersAlone) {
  world.add_landblock(0xA9B4);
  world.add_landblock(0xA9B5);
  ASSERT_EQ(bake("0xA9B4..0xA9B5").exit_status, 0);
  const std::string a9b5 = read_file(jsonl_path(0xA9B5));
  const std::string a9b5_hash = read_file(out_dir() / "0xA9B5.scenery.jsonl.sha256");

  // A region id given without "0x" is read as the same region; the manifest records it as
  // 0x13000000.
  ProcessResult r = bake("0xA9B4", {"--mode", "strict", "--region-did", "13000000"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(jsonl_path(0xA9B4)), expected_jsonl(0xA9B4, BakeMode::Strict));
  EXPECT_EQ(read_file(out_dir() / "0xA9B4.scenery.jsonl.sha256"),
            sha256_of(jsonl_path(0xA9B4)) + "\n");
  // The landblock outside this run keeps its files, yet the manifest and index cover only what
  // this run baked.
  EXPECT_EQ(read_file(jsonl_path(0xA9B5)), a9b5);
  EXPECT_EQ(read_file(out_dir() / "0xA9B5.scenery.jsonl.sha256"), a9b5_hash);
  EXPECT_EQ(read_file(out_dir() / "bake-source.sha256"), manifest(1, 0, "strict"));
  EXPECT_EQ(read_file(out_dir() / "bake-files.sha256"), index_line(0xA9B4));
}

TEST_F(BakeRun, ProgressEveryTwentyFiveLandblocksOnlyWithVerbose) {
  for (uint16_t lb : {0xA900, 0xA901, 0xA902}) world.add_landblock(lb, Ground::Bare);
  // The range runs 0xA900 to 0xA93B, 60 landblocks, of which only 3 exist. At 25 processed, 3 are
  // baked and 22 skipped; at 50, 47 skipped.
  const std::string sixty = "0xA900..0xA93B";

  ProcessResult verbose = bake(sixty, {"--verbose"});
  ASSERT_EQ(verbose.exit_status, 0) << verbose.err;
  std::vector<std::string> progress;
  // Each match starts at "] "; the text kept starts two bytes later and runs to the end of that
  // line.
  for (size_t at = 0; (at = verbose.err.find("] progress: ", at)) != std::string::npos; ++at) {
    progress.push_back(verbose.err.substr(at + 2, verbose.err.find('\n', at) - at - 2));
  }
  EXPECT_EQ(progress, (std::vector<std::string>{"progress: 25/60 LBs baked (22 skipped so far)",
                                                "progress: 50/60 LBs baked (47 skipped so far)"}));
  EXPECT_TRUE(verbose.err.ends_with(
      "brambolt done: 3 LBs baked, 57 skipped, placements min/p50/max=0/0/0 total=0 "
      "nonzero_lbs=0\n"));

  // A filter that admits INFO is not the flag.
  auto filtered = spec(sixty);
  filtered.env.emplace_back("SPDLOG_LEVEL", "brambolt=info");
  ProcessResult quiet = test_support::run_brambolt(filtered);
  ASSERT_EQ(quiet.exit_status, 0) << quiet.err;
  EXPECT_NE(quiet.err.find("pre-flight ok"), std::string::npos);
  EXPECT_EQ(quiet.err.find("progress"), std::string::npos) << quiet.err;
}

TEST_F(BakeRun, ThrottleSleepsAfterEveryLandblockSkippedOrNot) {
  world.add_landblock(0xA9B4, Ground::Bare);
  world.add_landblock(0xA9B5, Ground::Bare);  // 0xAAB4 is skipped
  // Three listed landblocks at 100 ms each take at least 300 ms only if the skipped 0xAAB4 sleeps
  // too.
  auto throttled = spec(list_file("ids", "0xA9B4\n0xAAB4\n0xA9B5\n"), {"--throttle-ms", "100"});
  auto start = std::chrono::steady_clock::now();
  ProcessResult r = test_support::run_brambolt(throttled);
  auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_GE(elapsed, std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace torvanel::tools
