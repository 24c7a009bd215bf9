#pragma once

#include <string>
#include <string_view>

#include "view.hpp"

namespace torvanel::preview {

// Landblock units to picture pixels.
inline constexpr double kPixelsPerUnit = 4;

struct RenderOptions {
  // Also draw the candidates the bake dropped (see render_svg).
  bool show_dropped = false;
};

// The landblock as a standalone SVG document, y pointing up: terrain
// shaded by height per cell, the cells the bake's road test drops objects
// in, the road vertices, the cell grid (with each cell's triangle split in
// ace-compat mode), the building footprints, and for every placed object
// its footprint box and position in its model's colour, with a tooltip.
// A legend lists each model's colour and count; the title names the
// landblock, the mode and the counts. Every object is one
// <g class="object"> element, every building one <rect class="building">.
//
// With `show_dropped`, every dropped candidate that has a position is drawn
// faintly beneath the objects as a cross in its fate's colour (and, once
// its footprint was computed, that box dashed), one
// <g class="dropped" data-fate="{fate}"> element whose tooltip names the
// fate and the values computed; the legend counts the candidates of each
// fate, those without a position too.
std::string render_svg(const LandblockView& view, const RenderOptions& options = {});

// `text` with &, <, > and " escaped, for XML text and attribute values;
// control characters XML cannot hold become "?".
std::string xml_escape(std::string_view text);

}  // namespace torvanel::preview
