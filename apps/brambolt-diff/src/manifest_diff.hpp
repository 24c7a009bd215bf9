#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "torvanel/bake/error.hpp"

namespace torvanel::diff {

// One line of the manifest whose value differs between the sides.
struct ManifestLineDifference {
  uint64_t line = 0;  // 1-based, as bake::ManifestLine
  std::string a, b;   // the values as the lines hold them
};

enum class ManifestState { Same, Different, OnlyInA, OnlyInB, InNeither };

// How the manifests of two output directories compare.
struct ManifestComparison {
  bool in_a = false, in_b = false;
  // When on both sides: the lines whose values differ, in line order.
  std::vector<ManifestLineDifference> lines;

  ManifestState state() const {
    if (in_a != in_b) return in_a ? ManifestState::OnlyInA : ManifestState::OnlyInB;
    if (!in_a) return ManifestState::InNeither;
    return lines.empty() ? ManifestState::Same : ManifestState::Different;
  }
  bool same() const { return in_a == in_b && lines.empty(); }
};

// Reads and compares the manifests of output directories `a` and `b`. A
// manifest missing on either side is a difference, not a failure; one that
// cannot be read, is not a regular file or is not a manifest as the bake
// writes it (whatever tool versions it records) fails, naming its path and
// the line of its first fault.
bake::Result<ManifestComparison> compare_manifests(const std::filesystem::path& a,
                                                   const std::filesystem::path& b);

}  // namespace torvanel::diff
