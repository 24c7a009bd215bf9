#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "torvanel/test_support/brambolt.hpp"
#include "torvanel/test_support/temp_dir.hpp"
#include "torvanel/test_support/world.hpp"

namespace torvanel::test_support {

// A test world and an output directory side by side in a temporary
// directory, and the runs that bake the one into the other.
class BakeFixture : public ::testing::Test {
 protected:
  std::filesystem::path dat_dir() const { return tmp.path() / "dat"; }
  std::filesystem::path out_dir() const { return tmp.path() / "out"; }

  // Writes `ids` to the file `name` and returns the --landblocks text that
  // names it, "@<path>".
  std::string list_file(std::string_view name, std::string_view ids) const;

  // --dat-dir, --landblocks and --out, then `extra`.
  std::vector<std::string> args(std::string landblocks, std::vector<std::string> extra = {}) const;
  // Writes the world into dat_dir() and bakes it into out_dir().
  ProcessSpec spec(std::string landblocks, std::vector<std::string> extra = {}) const;
  ProcessResult bake(std::string landblocks, std::vector<std::string> extra = {}) const;

  // Writes `other` into `dat` and bakes it into `out`: another world's
  // archives, or another output directory.
  ProcessSpec spec_of(const World& other, const std::filesystem::path& dat, std::string landblocks,
                      const std::filesystem::path& out, std::vector<std::string> extra = {}) const;
  // The files a run without obstacles writes of `w` for `landblocks`, baked
  // under tmp/`name` (its archives in "dat", its output in "out").
  std::map<std::string, std::string> clean_bake(const World& w, std::string landblocks,
                                                std::string_view name = "clean") const;

  TempDir tmp;
  World world;
};

}  // namespace torvanel::test_support
