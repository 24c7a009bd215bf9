/*
 * Keeps a row-major byte vector of width * height * 3 bytes, rows from the top. fill clips every
 * rectangle to the picture, and row exposes each row's bytes for encoding.
 */
#include "raster.hpp"

#include <algorithm>

namespace torvanel::map {

Raster::Raster(int width, int height, Rgb background)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 3) {
  // The background is painted with fill, like every later shape.
  fill(0, 0, width, height, background);
}

Rgb Raster::at(int x, int y) const {
  // at does no bounds check; the caller keeps x and y inside.
  const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

void Raster::fill(int x, int y, int w, int h, Rgb colour) {
  // Clipping to the picture means a rectangle partly or wholly outside, or with w or h of 0 or
  // less, paints only the inside part or nothing.
  const int x0 = std::max(x, 0), x1 = std::min(x + w, width_);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, height_);
  for (int row = y0; row < y1; ++row) {
    for (int col = x0; col < x1; ++col) {
      const size_t i = (static_cast<size_t>(row) * width_ + col) * 3;
      pixels_[i] = colour.r;
      pixels_[i + 1] = colour.g;
      pixels_[i + 2] = colour.b;
    }
  }
}

std::span<const uint8_t> Raster::row(int y) const {
  return std::span(pixels_).subspan(static_cast<size_t>(y) * width_ * 3,
                                    static_cast<size_t>(width_) * 3);
}

}  // namespace torvanel::map
