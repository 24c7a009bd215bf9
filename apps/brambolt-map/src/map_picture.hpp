#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "measure.hpp"
#include "raster.hpp"

namespace torvanel::map {

// What the map shows: a number per landblock, coloured on the viridis scale
// from `low` to `high`, under a heading and a smaller subheading.
struct MapContent {
  std::string heading;
  std::string subheading;
  LandblockValues values;  // never empty
  uint64_t low = 0, high = 0;
};

// Where the parts of the picture go, in pixels from the top left corner.
// The map covers the bounding box of the landblocks with a value, one
// square per landblock: column XX to the right, row YY upwards.
struct MapLayout {
  int min_column = 0, max_row = 0;  // the landblock in the top left corner
  int columns = 0, rows = 0;
  int square = 0;  // side of a landblock's square
  int map_left = 0, map_top = 0;
  int bar_left = 0, bar_top = 0, bar_height = 0;  // the colour bar, high end on top
  int width = 0, height = 0;

  // The top left pixel of landblock `lb`'s square.
  std::pair<int, int> square_origin(uint16_t lb) const;
};

// Picture background, also the colour of landblocks without a value.
inline constexpr Rgb kBackground{0xff, 0xff, 0xff};

// A square of 48 pixels for small areas, shrinking so that the map is
// about 1024 pixels across, down to 4 pixels for a whole world.
MapLayout map_layout(const MapContent& content);

// The map: heading and subheading on top, the squares below, each in its
// value's colour, landblocks without a value left in the background, and
// on the right the colour bar with `high` at its top and `low` at its foot.
Raster draw_map(const MapContent& content);

}  // namespace torvanel::map
