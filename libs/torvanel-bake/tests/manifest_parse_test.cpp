/*
 * Checks that parse_manifest reads back every field of the text format_manifest writes, taking
 * whatever tool-version text it finds as it stands. It also checks that on a damaged manifest the
 * parser lists one fault per bad line, in line order, and still fills in each field whose line
 * held. Fields whose line failed are left without a value rather than given a default.
 */
#include "torvanel/bake/manifest_parse.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "torvanel/bake/manifest.hpp"

namespace torvanel::bake {
namespace {

using brambolt::BakeMode;

// Each hash is 64 characters, the length of a SHA-256 in hex, and each uses a different letter so
// that a value read into the wrong field shows.
const std::string kPortal(64, 'a');
const std::string kCell(64, 'b');
const std::string kLocal(64, 'c');

TEST(ParseManifest, ReadsEveryValueAndAnyToolVersions) {
  // 0xFFFFFFFF is the largest region id, so a round trip that lost any high bit would fail here.
  std::string text = format_manifest(kPortal, kCell, kLocal, 0xFFFFFFFF, 7, 3, BakeMode::Strict);
  ParsedManifest parsed = parse_manifest(text);
  EXPECT_TRUE(parsed.faults.empty());
  const Manifest& m = parsed.manifest;
  EXPECT_EQ(m.portal_hash, kPortal);
  EXPECT_EQ(m.cell_hash, kCell);
  EXPECT_EQ(m.local_hash, kLocal);
  EXPECT_EQ(m.tool_versions, tool_versions());
  EXPECT_EQ(m.region_did, 0xFFFFFFFFu);
  EXPECT_EQ(m.mode, BakeMode::Strict);
  EXPECT_EQ(m.baked, 7u);
  EXPECT_EQ(m.skipped, 3u);

  // Another version of the tools wrote it: read as it stands.
  const std::string other = "torvanel-brambolt/9.0.0 + brambolt-cli/9.0.1";
  // Only the version text is swapped in place, so every other line stays exactly as written.
  text.replace(text.find(tool_versions()), tool_versions().size(), other);
  parsed = parse_manifest(text);
  EXPECT_TRUE(parsed.faults.empty());
  EXPECT_EQ(parsed.manifest.tool_versions, other);
}

TEST(ParseManifest, ReportsEveryFaultInLineOrder) {
  const std::string text = "client_portal.dat\tABC\n"
                           "client_cell_1.dat\t" + kCell + "\n"
                           "client_local_English.dat " + kLocal + "\n"
                           "bake-tool-version\tanything\n"
                           "region-did\t0x13000000\n"
                           "mode\tstrict\n"
                           "landblocks\t1 baked, 0 skipped\n"
                           "extra\n";
  ParsedManifest parsed = parse_manifest(text);
  std::vector<uint64_t> lines;
  for (const ManifestFault& fault : parsed.faults) lines.push_back(fault.line);
  EXPECT_EQ(lines, (std::vector<uint64_t>{0, 1, 3, 6}));
  // The quoted text is cut after 48 characters and marked with "...". Here that is the
  // 25-character key and space plus 23 of the hash's c's.
  EXPECT_EQ(parsed.faults[2].what,
            R"(expected "client_local_English.dat", a tab and the value, found )"
            R"("client_local_English.dat ccccccccccccccccccccccc"...)");
  // What holds is read all the same.
  EXPECT_EQ(parsed.manifest.cell_hash, kCell);
  // The tool-version line is not checked against the running tools, so "anything" is read.
  EXPECT_EQ(parsed.manifest.tool_versions, "anything");
  EXPECT_EQ(parsed.manifest.region_did, 0x13000000u);
  EXPECT_EQ(parsed.manifest.baked, 1u);
  EXPECT_FALSE(parsed.manifest.portal_hash.has_value());
  EXPECT_FALSE(parsed.manifest.mode.has_value());
}

}  // namespace
}  // namespace torvanel::bake
