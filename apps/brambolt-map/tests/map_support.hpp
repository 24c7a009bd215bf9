#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "raster.hpp"
#include "torvanel/bake/landblock_files.hpp"
#include "torvanel/bake/manifest.hpp"
#include "torvanel/brambolt/bake.hpp"

// Bake directories written with the bake's own writers, and maps read back
// with libpng.

namespace torvanel::map {

// `n` placements with distinct keys; `seed` moves them.
inline std::vector<brambolt::Placement> placements(uint32_t n, float seed = 0) {
  std::vector<brambolt::Placement> list(n);
  for (uint32_t i = 0; i < n; ++i) {
    list[i].obj_id = 0x01000001;
    list[i].x = 1.5f * static_cast<float>(i) + seed;
    list[i].y = 100.25f;
    list[i].source_cell_x = i / 18 % 9;
    list[i].source_cell_y = i / 2 % 9;
    list[i].source_obj_idx = i % 2 + i / 162 * 2;
  }
  return list;
}

// Writes a bake directory: a placement file and sidecar per landblock, and
// the manifest.
inline void write_bake(const std::filesystem::path& out,
                       const std::map<uint16_t, std::vector<brambolt::Placement>>& landblocks,
                       brambolt::BakeMode mode = brambolt::BakeMode::AceCompat) {
  std::filesystem::create_directories(out);
  for (const auto& [lb, list] : landblocks) ASSERT_TRUE(bake::write_landblock(out, lb, list));
  const std::string hash(64, 'a');
  ASSERT_TRUE(bake::write_manifest(
      out, bake::format_manifest(hash, hash, hash, 0x13000000, landblocks.size(), 0, mode)));
}

// A PNG file decoded to RGB.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  Rgb at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// The picture in the PNG file; empty when libpng cannot read it.
inline Decoded decode_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  Decoded d{static_cast<int>(image.width), static_cast<int>(image.height),
            std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return {};
  return d;
}

}  // namespace torvanel::map
