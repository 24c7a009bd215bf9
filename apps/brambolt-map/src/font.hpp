#pragma once

#include <string_view>

#include "raster.hpp"

// A built-in 5 x 8 bitmap font (5 x 7 and a row for descenders): digits, letters and a little punctuation,
// enough for the map's title and legend. The same text gives the same
// pixels on every machine.

namespace torvanel::map {

// Every glyph is drawn `scale` pixels per font dot; a character takes
// (kGlyphWidth + 1) * scale pixels of width, the last column blank.
inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 8;

// The width `text` takes at `scale`, the blank column after its last
// character included.
int text_width(std::string_view text, int scale);

// Draws `text` with its top left corner at (x, y). A character the font
// does not have is drawn as "?".
void draw_text(Raster& raster, int x, int y, std::string_view text, int scale, Rgb colour);

}  // namespace torvanel::map
