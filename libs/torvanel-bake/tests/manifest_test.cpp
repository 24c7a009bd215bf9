/*
 * Checks the text format_manifest builds: one tab-separated key and value per line in a fixed
 * order, the region id as 0x and eight upper-case hex digits, and counts as plain decimals even
 * past 32 bits. It also checks that write_manifest replaces a regular bake-source.sha256 but fails
 * on a symbolic link under that name, leaving the link's target unchanged.
 */
#include "torvanel/bake/manifest.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "torvanel/test_support/brambolt.hpp"
#include "torvanel/test_support/temp_dir.hpp"

namespace torvanel::bake {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;

TEST(Manifest, NamesInputsVersionsRegionModeAndCounts) {
  const std::string portal(64, 'a'), cell(64, 'b'), local(64, 'c');
  EXPECT_EQ(format_manifest(portal, cell, local, 0x13000000, 2, 1, brambolt::BakeMode::AceCompat),
            "client_portal.dat\t" + portal + "\n" + "client_cell_1.dat\t" + cell + "\n" +
                "client_local_English.dat\t" + local + "\n" +
                "bake-tool-version\ttorvanel-brambolt/0.1.0 + brambolt-cli/0.1.0\n"
                "region-did\t0x13000000\n"
                "bake-mode\tace-compat\n"
                "landblocks\t2 baked, 1 skipped\n");
  // 0x2A is padded to 0x0000002A. 12345678901 is above 4294967295, so the skipped count must print
  // from a type wider than 32 bits.
  std::string strict =
      format_manifest(portal, cell, local, 0x2A, 0, 12345678901, brambolt::BakeMode::Strict);
  EXPECT_NE(strict.find("\nregion-did\t0x0000002A\nbake-mode\tstrict\n"
                        "landblocks\t0 baked, 12345678901 skipped\n"),
            std::string::npos)
      << strict;
}

TEST(WriteManifest, ReplacesTheFileButRefusesASymbolicLink) {
  TempDir tmp;
  // The old file is 5000 bytes, longer than the new text, so the check shows the file is truncated
  // and not just overwritten at its start.
  tmp.write_file("bake-source.sha256", std::string(5000, 'x'));
  ASSERT_TRUE(write_manifest(tmp.path(), "manifest\n").has_value());
  EXPECT_EQ(read_file(tmp.path() / "bake-source.sha256"), "manifest\n");

  TempDir linked;
  const fs::path victim = linked.write_file("victim", "precious");
  fs::create_directory(linked.path() / "out");
  // The report carries the system message of ELOOP, and the link's target must keep its text.
  fs::create_symlink(victim, linked.path() / "out" / "bake-source.sha256");
  auto result = write_manifest(linked.path() / "out", "manifest\n");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().report(), "Error: write " +
                                         (linked.path() / "out" / "bake-source.sha256").string() +
                                         "\n\nCaused by:\n    Too many levels of symbolic links\n");
  EXPECT_EQ(read_file(victim), "precious");
}

}  // namespace
}  // namespace torvanel::bake
