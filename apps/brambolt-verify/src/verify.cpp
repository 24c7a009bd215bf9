#include "verify.hpp"

#include <fmt/format.h>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "files.hpp"
#include "line_check.hpp"
#include "manifest_check.hpp"
#include "torvanel/bake/archive_set.hpp"
#include "torvanel/bake/landblock_file_name.hpp"
#include "torvanel/bake/manifest.hpp"
#include "torvanel/bake/sha256.hpp"
#include "torvanel/bake/text_shape.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::verify {
namespace {

namespace fs = std::filesystem;
using bake::LandblockFileKind;
using common::path_text;

// A manifest is about 330 bytes; a larger file than this is not one.
constexpr size_t kManifestLimit = 64 * 1024;
constexpr size_t kSidecarSize = 65;

// The two files of one landblock, as found in the directory.
struct LandblockFiles {
  bool placements = false;
  bool sidecar = false;
};

std::string chain_text(const bake::Error& error) {
  std::string text;
  for (const std::string& message : error.chain()) {
    if (!text.empty()) text += ": ";
    text += message;
  }
  return text;
}

// Every line of one placement file. False when the file cannot be read at
// all, so that there is nothing to hash either.
bool check_lines(const fs::path& path, const std::string& name, VerifyReport& report) {
  auto fd = open_regular(path);
  if (!fd) {
    report.add(name, 0, fd.error());
    return false;
  }
  LineReader reader(fd->get());
  uint64_t number = 0;
  for (;;) {
    auto line = reader.next();
    if (!line) {
      report.add(name, 0, fmt::format("cannot read: {}", line.error().text()));
      return true;
    }
    if (!*line) return true;
    ++number;
    ++report.lines;
    const LineReader::Line& l = **line;
    std::optional<std::string> bad;
    if (l.too_long) {
      bad = fmt::format("line longer than {} bytes", LineReader::kMaxLine);
    } else if (l.text.empty()) {
      bad = "empty line";
    } else {
      bad = check_placement_line(l.text);
    }
    if (!l.terminated) {
      bad = bad ? *bad + "; the line does not end with a line feed"
                : "line does not end with a line feed";
    }
    if (bad) report.add(name, number, std::move(*bad));
  }
}

// The placement file against its sidecar.
void check_hash(const fs::path& out, const std::string& name, const std::string& sidecar,
                VerifyReport& report) {
  auto recorded = read_small_file(out / sidecar, kSidecarSize);
  if (!recorded) {
    report.add(sidecar, 0, recorded.error());
    return;
  }
  const std::string_view digits = std::string_view(*recorded).substr(0, 64);
  if (recorded->size() != kSidecarSize || !recorded->ends_with('\n') || !bake::is_lower_hex(digits)) {
    report.add(sidecar, 0, "expected 64 lower-case hex digits and a line feed");
    return;
  }
  auto actual = bake::sha256_file(out / name);
  if (!actual) {
    report.add(name, 0, fmt::format("cannot hash: {}", chain_text(actual.error())));
    return;
  }
  if (*actual != digits) {
    report.add(name, 0, fmt::format("SHA-256 is {}, its sidecar says {}", *actual, digits));
  }
}

void check_landblock(const fs::path& out, uint16_t lb, LandblockFiles files,
                     VerifyReport& report) {
  const std::string name = bake::landblock_file_name(lb, LandblockFileKind::Placements);
  const std::string sidecar = bake::landblock_file_name(lb, LandblockFileKind::Sidecar);
  if (!files.placements) {
    report.add(sidecar, 0, fmt::format("no placement file {} beside it", name));
    return;
  }
  ++report.files;
  if (!check_lines(out / name, name, report)) return;
  if (!files.sidecar) {
    report.add(name, 0, fmt::format("no sidecar {} beside it", sidecar));
    return;
  }
  check_hash(out, name, sidecar, report);
}

// The manifest's hashes against the archives of `dat_dir`.
void check_archives(const Manifest& manifest, const fs::path& dat_dir, VerifyReport& report) {
  const std::array<std::pair<std::string_view, const std::optional<std::string>*>, 3> archives{{
      {bake::kPortalFile, &manifest.portal_hash},
      {bake::kCellFile, &manifest.cell_hash},
      {bake::kLocalFile, &manifest.local_hash},
  }};
  uint64_t line = bake::kPortalLine;
  for (const auto& [file, recorded] : archives) {
    const fs::path path = dat_dir / file;
    auto actual = bake::sha256_file(path);
    if (!actual) {
      report.add(path_text(path), 0,
                 fmt::format("cannot hash: {}", chain_text(actual.error())));
    } else if (*recorded && **recorded != *actual) {
      report.add(std::string(bake::kManifestName), line,
                 fmt::format("{} was baked from SHA-256 {}, --dat-dir holds {}", file, **recorded,
                             *actual));
    }
    ++line;
  }
}

}  // namespace

VerifyReport verify_output_dir(const VerifyOptions& options) {
  VerifyReport report;
  const fs::path& out = options.out;
  std::error_code ec;
  if (!fs::is_directory(out, ec)) {
    report.add(path_text(out), 0, "not a directory");
    return report;
  }

  std::map<uint16_t, LandblockFiles> landblocks;  // sorted: the report's order
  fs::directory_iterator it(out, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    auto file = bake::parse_landblock_file_name(it->path().filename().native());
    if (!file) continue;
    LandblockFiles& files = landblocks[file->landblock];
    (file->kind == LandblockFileKind::Placements ? files.placements : files.sidecar) = true;
  }
  if (ec) {
    report.add(path_text(out), 0, fmt::format("cannot list: {}", ec.message()));
    return report;
  }

  const std::string manifest_name(bake::kManifestName);
  Manifest manifest;
  if (auto text = read_small_file(out / manifest_name, kManifestLimit); !text) {
    // The bake writes its manifest last: without one, the directory holds
    // at most a bake that was cut short.
    report.add(manifest_name, 0,
               text.error() == kMissing ? "missing: this directory holds no complete run"
                                        : std::move(text).error());
  } else {
    manifest = check_manifest(*text, manifest_name, report);
  }
  if (options.dat_dir) check_archives(manifest, *options.dat_dir, report);
  if (options.region_did && manifest.region_did && *manifest.region_did != *options.region_did) {
    report.add(manifest_name, bake::kRegionLine,
               fmt::format("baked from Region 0x{:08X}, expected 0x{:08X}", *manifest.region_did,
                           *options.region_did));
  }
  if (options.mode && manifest.mode && *manifest.mode != *options.mode) {
    report.add(
        manifest_name, bake::kModeLine,
        fmt::format("baked in mode {}, expected {}", brambolt::bake_mode_name(*manifest.mode),
                    brambolt::bake_mode_name(*options.mode)));
  }

  for (const auto& [lb, files] : landblocks) check_landblock(out, lb, files, report);

  if (manifest.baked && *manifest.baked != report.files) {
    if (*manifest.baked > report.files) {
      report.notes.push_back(fmt::format(
          "baked count {} exceeds {} placement files: the landblock list may have held duplicates",
          *manifest.baked, report.files));
    } else {
      report.notes.push_back(fmt::format(
          "{} placement files exceed the baked count {}: the others may come from earlier bakes "
          "into this directory, which this manifest does not cover",
          report.files, *manifest.baked));
    }
  }
  return report;
}

}  // namespace torvanel::verify
