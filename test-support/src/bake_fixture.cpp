/*
 * Builds command lines for the brambolt program from the fixture's world, temporary directory and
 * dat and output directories, and runs them. The world's archives are written again each time a
 * spec is made, so edits to `world` before `spec` or `bake` reach the run. `spec_of` and
 * `clean_bake` do the same for another world and other directories, and `clean_bake` returns the
 * output files by name.
 */
#include "torvanel/test_support/bake_fixture.hpp"

#include <utility>

namespace torvanel::test_support {
namespace {

// --dat-dir, --landblocks and --out, then `extra`.
std::vector<std::string> bake_args(const std::filesystem::path& dat, std::string landblocks,
                                   const std::filesystem::path& out,
                                   std::vector<std::string> extra) {
  // The order is always --dat-dir, --landblocks, --out, then each element of `extra` unchanged
  // after them.
  std::vector<std::string> all{"--dat-dir",    dat.string(), "--landblocks", std::move(landblocks),
                               "--out",        out.string()};
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

}  // namespace

std::string BakeFixture::list_file(std::string_view name, std::string_view ids) const {
  // Gives "@" followed by the full path of the file just written, for use where a landblock spec
  // is expected.
  std::string spec = "@";
  spec += tmp.write_file(name, ids).string();
  return spec;
}

std::vector<std::string> BakeFixture::args(std::string landblocks,
                                           std::vector<std::string> extra) const {
  return bake_args(dat_dir(), std::move(landblocks), out_dir(), std::move(extra));
}

ProcessSpec BakeFixture::spec(std::string landblocks, std::vector<std::string> extra) const {
  // Each call rewrites the archives, replacing those left by an earlier spec in the same
  // directory.
  world.write(dat_dir());
  return brambolt_spec(args(std::move(landblocks), std::move(extra)));
}

ProcessResult BakeFixture::bake(std::string landblocks, std::vector<std::string> extra) const {
  return run_brambolt(spec(std::move(landblocks), std::move(extra)));
}

ProcessSpec BakeFixture::spec_of(const World& other, const std::filesystem::path& dat,
                                 std::string landblocks, const std::filesystem::path& out,
                                 std::vector<std::string> extra) const {
  other.write(dat);
  return brambolt_spec(bake_args(dat, std::move(landblocks), out, std::move(extra)));
}

std::map<std::string, std::string> BakeFixture::clean_bake(const World& w, std::string landblocks,
                                                           std::string_view name) const {
  // Both the dat and the out directory sit under tmp/`name`, so bakes given different names never
  // share files.
  const std::filesystem::path dir = tmp.path() / name;
  ProcessResult r = run_brambolt(spec_of(w, dir / "dat", std::move(landblocks), dir / "out"));
  // A nonzero status is a non-fatal failure that shows stderr, and whatever files the run left are
  // still read and returned.
  EXPECT_EQ(r.exit_status, 0) << r.err;
  return read_dir_files(dir / "out");
}

}  // namespace torvanel::test_support
