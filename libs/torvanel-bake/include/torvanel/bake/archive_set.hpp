#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "torvanel/bake/error.hpp"
#include "torvanel/dat/database.hpp"

// The three archives of the game client that a bake reads from one
// directory.

namespace torvanel::bake {

// The file names of the archives inside the directory.
inline constexpr std::string_view kPortalFile = "client_portal.dat";
inline constexpr std::string_view kCellFile = "client_cell_1.dat";
inline constexpr std::string_view kLocalFile = "client_local_English.dat";

// An archive of the set: its file name and the short label messages name
// it by.
struct Archive {
  std::string_view file;
  std::string_view label;
};
inline constexpr Archive kPortal{kPortalFile, "portal.dat"};
inline constexpr Archive kCell{kCellFile, "cell.dat"};
inline constexpr Archive kLocal{kLocalFile, "local.dat"};
// In the order manifests and summaries list them.
inline constexpr std::array<Archive, 3> kArchives{kPortal, kCell, kLocal};

// Opens one archive; fails with "open {path}" and the archive's error.
Result<dat::DatDatabase> open_archive(const std::filesystem::path& path);

// Whether `id` lies in the ranges modding tools allocate from: record type
// (top byte) 0x01 to 0x78 and second byte 0xFF. Archives holding such a
// record are not the game's own and are refused.
constexpr bool is_modder_allocated(uint32_t id) {
  uint32_t type = id >> 24;
  return type >= 0x01 && type <= 0x78 && ((id >> 16) & 0xFF) == 0xFF;
}

}  // namespace torvanel::bake
