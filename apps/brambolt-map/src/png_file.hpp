#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "raster.hpp"
#include "torvanel/bake/error.hpp"

namespace torvanel::map {

// The picture as a PNG file's bytes: 8-bit RGB, not interlaced, with one
// tEXt chunk "Title" holding `title` (printable ASCII) and no time stamp,
// so the same picture always gives the same bytes. Fails only when libpng
// does ("encode PNG" and its message).
bake::Result<std::string> encode_png(const Raster& raster, std::string_view title);

// encode_png, written to `path` (created or replaced; a symbolic link
// under that name is refused). Fails with "write {path}" and the cause.
bake::Result<void> write_png(const std::filesystem::path& path, const Raster& raster,
                             std::string_view title);

}  // namespace torvanel::map
