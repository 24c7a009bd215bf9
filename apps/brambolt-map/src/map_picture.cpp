/*
 * Lays out and paints the map picture. map_layout takes the bounding box of the landblock ids in
 * the content and derives the square size, where the map, colour bar and labels go, and the
 * picture's size. draw_map calls map_layout itself, builds a Raster of that size and paints onto
 * it in order: heading and subheading, the framed map with one square per value, then the colour
 * bar with its ticks and labels. square_origin turns a landblock id into the pixel of its square's
 * top left corner, with higher rows drawn nearer the top.
 */
#include "map_picture.hpp"

#include <algorithm>
#include <string>

#include "colour_scale.hpp"
#include "font.hpp"

namespace torvanel::map {
namespace {

constexpr int kMargin = 16;
constexpr int kTextScale = 2;  // pixels per font dot
// 8 dots at scale 2 is 16 pixels, plus 4 pixels between lines, so 20.
constexpr int kLineHeight = kGlyphHeight * kTextScale + 4;
constexpr int kMapTarget = 1024, kMinSquare = 4, kMaxSquare = 48;
constexpr int kBarGap = 24, kBarWidth = 16, kMinBarHeight = 128, kTick = 6;
constexpr Rgb kInk{0x20, 0x20, 0x20};
constexpr Rgb kFrame{0xa0, 0xa0, 0xa0};

// The high byte of a landblock id is its column and the low byte its row: 0xA9B4 is column 0xA9,
// row 0xB4.
int column_of(uint16_t lb) { return lb >> 8; }
int row_of(uint16_t lb) { return lb & 0xFF; }

Rgb colour_of(uint64_t value, const MapContent& content) {
  // When every value is the same, high is not above low and every square gets the bottom colour of
  // the scale.
  if (content.high <= content.low) return viridis(0);
  // The value's place between low and high, from 0 to 1: with low 0 and high 40, a value of 12
  // gives 0.3. A value under low gives 0.
  return viridis(static_cast<double>(value - std::min(value, content.low)) /
                 static_cast<double>(content.high - content.low));
}

// A one-pixel frame just outside the rectangle.
void frame(Raster& raster, int x, int y, int w, int h) {
  // The top and bottom lines are w + 2 wide so that they also fill the corners; the side lines
  // only need h.
  raster.fill(x - 1, y - 1, w + 2, 1, kFrame);
  raster.fill(x - 1, y + h, w + 2, 1, kFrame);
  raster.fill(x - 1, y, 1, h, kFrame);
  raster.fill(x + w, y, 1, h, kFrame);
}

}  // namespace

std::pair<int, int> MapLayout::square_origin(uint16_t lb) const {
  // x counts columns from min_column to the right. y counts rows down from max_row, so the highest
  // row is on top. With min_column 0xA9 and max_row 0xB6, landblock 0xAAB4 starts at (map_left +
  // square, map_top + 2 * square).
  return {map_left + (column_of(lb) - min_column) * square,
          map_top + (max_row - row_of(lb)) * square};
}

MapLayout map_layout(const MapContent& content) {
  MapLayout l;
  // The minimums start at 0xFF and the maximums at 0, so the first landblock sets all four. This
  // relies on values never being empty.
  int max_column = 0, min_row = 0xFF;
  l.min_column = 0xFF;
  for (const auto& [lb, value] : content.values) {
    l.min_column = std::min(l.min_column, column_of(lb));
    max_column = std::max(max_column, column_of(lb));
    min_row = std::min(min_row, row_of(lb));
    l.max_row = std::max(l.max_row, row_of(lb));
  }
  l.columns = max_column - l.min_column + 1;
  l.rows = l.max_row - min_row + 1;
  // The longer side gets about 1024 pixels: 22 rows give 1024 / 22 = 46, 3 rows give 341 which is
  // capped at 48, and 256 columns give 4.
  l.square = std::clamp(kMapTarget / std::max(l.columns, l.rows), kMinSquare, kMaxSquare);

  l.map_left = kMargin;
  // The map starts below the two lines of text plus a 12-pixel gap: 16 + 40 + 12 = 68.
  l.map_top = kMargin + 2 * kLineHeight + 12;
  const int map_width = l.columns * l.square, map_height = l.rows * l.square;
  l.bar_left = l.map_left + map_width + kBarGap;
  l.bar_top = l.map_top;
  // The bar is never shorter than 128 pixels, so a one-square map still gets a readable scale.
  l.bar_height = std::max(map_height, kMinBarHeight);
  const int label_width = std::max(text_width(std::to_string(content.low), kTextScale),
                                   text_width(std::to_string(content.high), kTextScale));
  // The picture is as wide as the widest of three things: the bar with its tick and the longer
  // label, the heading, and the subheading, each with its margins.
  l.width = std::max({l.bar_left + kBarWidth + kTick + 4 + label_width + kMargin,
                      kMargin + text_width(content.heading, kTextScale) + kMargin,
                      kMargin + text_width(content.subheading, kTextScale) + kMargin});
  // The bar is at least as tall as the map and starts at the same top, so the bar alone sets the
  // height.
  l.height = l.map_top + l.bar_height + kMargin;
  return l;
}

Raster draw_map(const MapContent& content) {
  const MapLayout l = map_layout(content);
  Raster raster(l.width, l.height, kBackground);
  draw_text(raster, kMargin, kMargin, content.heading, kTextScale, kInk);
  draw_text(raster, kMargin, kMargin + kLineHeight, content.subheading, kTextScale, kInk);

  frame(raster, l.map_left, l.map_top, l.columns * l.square, l.rows * l.square);
  for (const auto& [lb, value] : content.values) {
    const auto [x, y] = l.square_origin(lb);
    raster.fill(x, y, l.square, l.square, colour_of(value, content));
  }

  // The bar: its top row is `high`, its bottom row `low`.
  frame(raster, l.bar_left, l.bar_top, kBarWidth, l.bar_height);
  // t falls from 1 on the top row to 0 on the bottom row, so those rows are exactly viridis(1) and
  // viridis(0).
  for (int i = 0; i < l.bar_height; ++i) {
    const double t = l.bar_height > 1 ? 1.0 - static_cast<double>(i) / (l.bar_height - 1) : 0;
    raster.fill(l.bar_left, l.bar_top + i, kBarWidth, 1, viridis(t));
  }
  // The ticks start one pixel past the bar, just beyond its right frame column, and the labels
  // start 4 pixels past the ticks.
  const int tick_left = l.bar_left + kBarWidth + 1, label_left = tick_left + kTick + 4;
  const int bar_bottom = l.bar_top + l.bar_height - 1;
  raster.fill(tick_left, l.bar_top, kTick, 1, kInk);
  raster.fill(tick_left, bar_bottom, kTick, 1, kInk);
  draw_text(raster, label_left, l.bar_top, std::to_string(content.high), kTextScale, kInk);
  // The low label is raised by one glyph height so that its bottom lines up with the bar's bottom
  // row.
  draw_text(raster, label_left, bar_bottom + 1 - kGlyphHeight * kTextScale,
            std::to_string(content.low), kTextScale, kInk);
  return raster;
}

}  // namespace torvanel::map
