#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "bake_reader.hpp"
#include "map_picture.hpp"
#include "torvanel/bake/error.hpp"

namespace torvanel::map {

// "mode {mode}, Region 0x{region:08X}": which bake a directory holds.
std::string bake_name(const BakeListing& bake);

// What the map of the bake in `out` shows: each placement file's count of
// placements on a scale from the least to the most; with `other`, how many
// objects of each landblock differ from the bake there, on a scale from 0.
// Fails when a bake cannot be read or has no placement file (neither of
// the two, with `other`).
bake::Result<MapContent> map_content(const std::filesystem::path& out,
                                     const std::optional<std::filesystem::path>& other);

// The PNG's Title: the heading and the subheading.
std::string picture_title(const MapContent& content);

}  // namespace torvanel::map
