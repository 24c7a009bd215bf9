#include "verify.hpp"

#include <fmt/format.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "files.hpp"
#include "line_check.hpp"
#include "manifest_check.hpp"
#include "torvanel/bake/archive_set.hpp"
#include "torvanel/bake/landblock_file_name.hpp"
#include "torvanel/bake/manifest.hpp"
#include "torvanel/bake/run_index.hpp"
#include "torvanel/bake/run_index_parse.hpp"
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
// A whole world's index is about 5.7 MB (65,025 lines of 87 bytes).
constexpr size_t kRunIndexLimit = 8 * 1024 * 1024;

// The two files of one landblock, as found in the directory, and its line
// of the run index.
struct LandblockFiles {
  bool placements = false;
  bool sidecar = false;
  const bake::RunIndexEntry* listed = nullptr;
};

// The run index that vouches for the placement files: present only when the
// manifest and the index beside it could both be read.
struct IndexedRun {
  bool indexed = false;
  std::vector<bake::RunIndexEntry> entries;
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

// The placement file's SHA-256, hashed once for its sidecar and its index
// line; nothing (and the problem reported) when it cannot be hashed.
class FileHash {
 public:
  FileHash(fs::path path, std::string name) : path_(std::move(path)), name_(std::move(name)) {}

  const std::optional<std::string>& get(VerifyReport& report) {
    if (!hashed_) {
      hashed_ = true;
      auto actual = bake::sha256_file(path_);
      if (actual) {
        value_ = std::move(*actual);
      } else {
        report.add(name_, 0, fmt::format("cannot hash: {}", chain_text(actual.error())));
      }
    }
    return value_;
  }

 private:
  fs::path path_;
  std::string name_;
  bool hashed_ = false;
  std::optional<std::string> value_;
};

// The placement file against its sidecar.
void check_hash(const fs::path& out, const std::string& name, const std::string& sidecar,
                FileHash& hash, VerifyReport& report) {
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
  const std::optional<std::string>& actual = hash.get(report);
  if (actual && *actual != digits) {
    report.add(name, 0, fmt::format("SHA-256 is {}, its sidecar says {}", *actual, digits));
  }
}

// The placement file against its line of the run index.
void check_listed(const std::string& name, const bake::RunIndexEntry& listed, FileHash& hash,
                  VerifyReport& report) {
  const std::optional<std::string>& actual = hash.get(report);
  if (actual && *actual != listed.sha256) {
    report.add(name, 0,
               fmt::format("SHA-256 is {}, {}:{} says {}", *actual, bake::kRunIndexName,
                           listed.line, listed.sha256));
  }
}

void check_landblock(const fs::path& out, uint16_t lb, LandblockFiles files, bool indexed,
                     VerifyReport& report) {
  const std::string name = bake::landblock_file_name(lb, LandblockFileKind::Placements);
  const std::string sidecar = bake::landblock_file_name(lb, LandblockFileKind::Sidecar);
  if (!files.placements) {
    if (files.sidecar) report.add(sidecar, 0, fmt::format("no placement file {} beside it", name));
    if (files.listed) {
      report.add(name, 0,
                 fmt::format("missing, though {}:{} lists it", bake::kRunIndexName,
                             files.listed->line));
    }
    return;
  }
  ++report.files;
  if (indexed && !files.listed) {
    report.add(name, 0, "not written by the run the manifest describes");
  }
  if (!check_lines(out / name, name, report)) return;
  FileHash hash(out / name, name);
  if (!files.sidecar) {
    report.add(name, 0, fmt::format("no sidecar {} beside it", sidecar));
  } else {
    check_hash(out, name, sidecar, hash, report);
  }
  if (files.listed) check_listed(name, *files.listed, hash, report);
}

// A baked count above the placement files: a landblock listed twice is
// baked twice into the same files.
std::string duplicates_note(uint64_t baked, uint64_t files) {
  return fmt::format(
      "baked count {} exceeds {} placement files: the landblock list may have held duplicates",
      baked, files);
}

// The run index beside a manifest. A problem, and no index to check the
// files against, when it cannot be read; its faulty lines are problems.
IndexedRun read_run_index(const fs::path& out, VerifyReport& report) {
  const std::string name(bake::kRunIndexName);
  auto text = read_small_file(out / name, kRunIndexLimit);
  if (!text) {
    report.add(name, 0,
               text.error() == kMissing
                   ? "missing: nothing lists the placement files of the run the manifest describes"
                   : std::move(text).error());
    return {};
  }
  bake::ParsedRunIndex parsed = bake::parse_run_index(*text);
  for (bake::RunIndexFault& fault : parsed.faults) {
    report.add(name, fault.line, std::move(fault.what));
  }
  return {true, std::move(parsed.entries)};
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
  IndexedRun run;
  if (auto text = read_small_file(out / manifest_name, kManifestLimit); !text) {
    // The bake writes its manifest last: without one, the directory holds
    // at most a bake that was cut short.
    report.add(manifest_name, 0,
               text.error() == kMissing ? "missing: this directory holds no complete run"
                                        : std::move(text).error());
  } else {
    manifest = check_manifest(*text, manifest_name, report);
    // Without a manifest an index vouches for nothing, so it is read only
    // beside one.
    run = read_run_index(out, report);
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

  for (const bake::RunIndexEntry& entry : run.entries) landblocks[entry.landblock].listed = &entry;
  for (const auto& [lb, files] : landblocks) check_landblock(out, lb, files, run.indexed, report);

  if (run.indexed) {
    // Every file the index lists was written by the run, once for each time
    // its landblock was baked: the baked count can exceed the index's
    // files, never fall below them.
    const uint64_t listed = run.entries.size();
    if (manifest.baked && *manifest.baked < listed) {
      report.add(manifest_name, bake::kLandblocksLine,
                 fmt::format("baked count {} is below the {} placement files {} lists",
                             *manifest.baked, listed, bake::kRunIndexName));
    } else if (manifest.baked && *manifest.baked > listed) {
      report.notes.push_back(duplicates_note(*manifest.baked, listed));
    }
  } else if (manifest.baked && *manifest.baked != report.files) {
    if (*manifest.baked > report.files) {
      report.notes.push_back(duplicates_note(*manifest.baked, report.files));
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
