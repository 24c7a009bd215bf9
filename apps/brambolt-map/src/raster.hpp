#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace torvanel::map {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;

  bool operator==(const Rgb&) const = default;
};

// An RGB picture, 8 bits per channel, rows from the top down.
class Raster {
 public:
  // A picture of `width` x `height` pixels, all `background`.
  Raster(int width, int height, Rgb background);

  int width() const { return width_; }
  int height() const { return height_; }

  // The pixel at column x, row y (from the top); both must be inside.
  Rgb at(int x, int y) const;

  // Paints the rectangle from (x, y) of `w` x `h` pixels; the part outside
  // the picture is left out.
  void fill(int x, int y, int w, int h, Rgb colour);

  // Row `y`'s pixels, three bytes each.
  std::span<const uint8_t> row(int y) const;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace torvanel::map
