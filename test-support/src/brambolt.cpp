/*
 * Helpers for running brambolt and checking what it leaves. They build a spec whose child
 * environment drops SPDLOG_LEVEL, mask the time stamps at the start of log lines so stderr can be
 * compared, and read an output directory into a map from file name to content. Two checks work on
 * that map: `unmatched_sidecars` lists sidecars whose text is not their placements file's SHA-256
 * in hex plus a newline, and `cut_short_at` tests whether a directory is exactly what an
 * interrupted run would leave.
 */
#include "torvanel/test_support/brambolt.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "torvanel/bake/landblock_file_name.hpp"
#include "torvanel/bake/run_index.hpp"
#include "torvanel/bake/sha256.hpp"

namespace torvanel::test_support {
namespace {

// "2025-01-31T12:00:00Z": digits where a digit belongs.
bool is_utc_stamp(std::string_view text) {
  // kShape is 20 characters long: a 'd' accepts any digit and every other character must match
  // exactly. Text longer than the shape passes, because only its first 20 characters are checked.
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() < kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  return true;
}

constexpr auto kPlacements = bake::LandblockFileKind::Placements;
constexpr auto kSidecar = bake::LandblockFileKind::Sidecar;

}  // namespace

ProcessSpec brambolt_spec(std::vector<std::string> args) {
  ProcessSpec spec;
  spec.program = BRAMBOLT_EXE;
  spec.args = std::move(args);
  // A nullopt value makes the child's environment lack the variable, even when the test process
  // has it set.
  spec.env = {{"SPDLOG_LEVEL", std::nullopt}};
  return spec;
}

ProcessResult run_brambolt(const ProcessSpec& spec) { return run_checked(spec); }

ProcessResult run_brambolt(std::vector<std::string> args) {
  return run_brambolt(brambolt_spec(std::move(args)));
}

std::string mask_log_times(std::string_view err) {
  std::string out;
  while (!err.empty()) {
    size_t newline = err.find('\n');
    // Each line keeps its trailing newline so the output is rebuilt byte for byte, and a final
    // line without a newline is taken whole.
    std::string_view line =
        err.substr(0, newline == std::string_view::npos ? err.size() : newline + 1);
    // For a line "[" + stamp + "] msg\n", substr(1) tests the stamp and substr(21) skips the "["
    // plus the 20 stamp characters, which gives "[<time>] msg\n".
    if (line.starts_with('[') && is_utc_stamp(line.substr(1))) {
      out += "[<time>";
      out += line.substr(21);
    } else {
      out += line;
    }
    err.remove_prefix(line.size());
  }
  return out;
}

std::map<std::string, std::string> read_dir_files(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // symlink_status makes symlinks and subdirectories be skipped rather than followed or read.
    if (entry.symlink_status().type() == std::filesystem::file_type::regular) {
      files[entry.path().filename().string()] = read_file(entry.path());
    }
  }
  return files;
}

std::vector<std::string> unmatched_sidecars(const std::map<std::string, std::string>& files) {
  std::vector<std::string> unmatched;
  for (const auto& [name, text] : files) {
    auto parsed = bake::parse_landblock_file_name(name);
    // Names that do not parse as landblock files, and placements files, are passed over.
    if (!parsed || parsed->kind != kSidecar) continue;
    auto file = files.find(bake::landblock_file_name(parsed->landblock, kPlacements));
    if (file == files.end()) {
      unmatched.push_back(name);
      continue;
    }
    auto digest = bake::sha256_hex(file->second);
    // A sidecar matches only if its text equals the hex digest plus one "\n". A digest that cannot
    // be computed counts as unmatched.
    if (!digest || text != *digest + "\n") unmatched.push_back(name);
  }
  return unmatched;
}

std::expected<size_t, std::string> cut_short_at(const std::map<std::string, std::string>& files,
                                                std::span<const uint16_t> landblocks,
                                                const std::map<std::string, std::string>& fresh,
                                                const std::map<std::string, std::string>& before) {
  auto same = [&](const std::string& name) {
    auto in_files = files.find(name);
    auto in_fresh = fresh.find(name);
    return in_files != files.end() && in_fresh != fresh.end() &&
           in_files->second == in_fresh->second;
  };
  auto name = [](uint16_t lb, bake::LandblockFileKind kind) {
    return bake::landblock_file_name(lb, kind);
  };
  // `cut` counts the leading landblocks whose placements and sidecar both equal the fresh run's.
  // For {A, B, C}, with A matching and B's placements differing, `cut` is 1.
  size_t cut = 0;
  while (cut < landblocks.size() && same(name(landblocks[cut], kPlacements)) &&
         same(name(landblocks[cut], kSidecar))) {
    ++cut;
  }

  std::map<std::string, std::string> expected;
  auto copy = [&](const std::map<std::string, std::string>& from, const std::string& file) {
    if (auto found = from.find(file); found != from.end()) expected[file] = found->second;
  };
  // Continuing that example: A is expected as in `fresh`, C as in `before`, and B as only a
  // placements file, with no sidecar.
  for (size_t i = 0; i < landblocks.size(); ++i) {
    const std::string placements = name(landblocks[i], kPlacements);
    const std::string sidecar = name(landblocks[i], kSidecar);
    if (i < cut) {
      copy(fresh, placements);
      copy(fresh, sidecar);
    } else if (i > cut) {
      copy(before, placements);
      copy(before, sidecar);
    } else if (auto whole = fresh.find(placements); whole != fresh.end()) {
      // What was written when it is a prefix of the whole; otherwise the
      // whole, which then shows as the fault.
      auto written = files.find(placements);
      // If `fresh` has no placements file for the landblock at `cut`, nothing at all is expected
      // for it.
      const bool prefix = written != files.end() && whole->second.starts_with(written->second);
      expected[placements] = prefix ? written->second : whole->second;
    }
  }
  // A run that wrote every landblock writes its index before the manifest:
  // a manifest that then fails leaves the index.
  const std::string index(bake::kRunIndexName);
  // The index is expected only when every landblock matched and the directory holds an index, and
  // then it must equal the fresh one.
  if (cut == landblocks.size() && files.contains(index)) copy(fresh, index);
  // Whole-map equality, so any extra file, missing file or differing content fails the check.
  if (files == expected) return cut;

  // Lists files that are unexpected, that differ from what is expected, or that are missing, one
  // per line after the cut position.
  std::string faults;
  for (const auto& [file, text] : files) {
    auto want = expected.find(file);
    if (want == expected.end()) {
      faults += "\n  unexpected: " + file;
    } else if (want->second != text) {
      faults += "\n  not as expected: " + file;
    }
  }
  for (const auto& [file, text] : expected) {
    if (!files.contains(file)) faults += "\n  missing: " + file;
  }
  return std::unexpected("cut short at landblock #" + std::to_string(cut) + ":" + faults);
}

std::string read_file(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty string rather than an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace torvanel::test_support
