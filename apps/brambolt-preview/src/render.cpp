/*
 * Builds one landblock view into a single SVG document string. render_svg first counts models,
 * fates, road cells and the height range. It draws the legend into a separate string first,
 * because the legend's row count sets the picture height that the header needs. It then appends
 * the header, terrain and roads, grid, buildings, the optional dropped candidates, objects and
 * axes, in the order they are painted, so later layers cover earlier ones. The legend text goes
 * last. Every landblock coordinate passes through px and py, which flip y so that it grows upward.
 */
#include "render.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <numbers>
#include <utility>

#include "colour.hpp"

namespace torvanel::preview {
namespace {

constexpr double kSize = 192;  // landblock side, units
constexpr double kCell = 24;   // cell side, units
constexpr int kCells = 8;
// 192 units at 4 pixels per unit gives a 768-pixel square map.
constexpr double kMapPixels = kSize * kPixelsPerUnit;
constexpr double kLeft = 64, kTop = 72, kBottom = 56;
constexpr double kLegendLeft = kLeft + kMapPixels + 32, kLegendWidth = 280;
constexpr double kLegendRow = 18;
// 64 + 768 + 32 + 280 gives a picture 1144 pixels wide.
constexpr double kWidth = kLegendLeft + kLegendWidth;
// Dropped candidates are drawn up to this far outside the landblock.
constexpr double kNearPixels = 16;

constexpr const char* kBuildingColour = "#8c1c13";
constexpr const char* kRoadColour = "#4a3422";

// Appends one line of SVG.
template <class... Args>
void emit(std::string& svg, fmt::format_string<Args...> format, Args&&... args) {
  // The format string is checked at compile time against the arguments; a newline follows every
  // call, so each emit is one line.
  fmt::format_to(std::back_inserter(svg), format, std::forward<Args>(args)...);
  svg += '\n';
}

// Picture coordinates of landblock-local (x, y): x to the right, y up.
double px(double x) { return kLeft + x * kPixelsPerUnit; }
// The flip puts y = 0 at pixel 840 (72 + 192·4) and y = 192 at pixel 72, the map's top.
double py(double y) { return kTop + (kSize - y) * kPixelsPerUnit; }

// Every coordinate and size in the picture is written with two decimals.
std::string num(double v) { return fmt::format("{:.2f}", v); }

// A box in landblock units, as the attributes of an SVG rect.
std::string rect_attrs(double min_x, double min_y, double max_x, double max_y) {
  // Because y is flipped, the rect's top-left corner is (min_x, max_y). The box (0, 0)–(24, 24)
  // gives x 64.00, y 744.00, width and height 96.00.
  return fmt::format(R"svg(x="{}" y="{}" width="{}" height="{}")svg", num(px(min_x)),
                     num(py(max_y)), num((max_x - min_x) * kPixelsPerUnit),
                     num((max_y - min_y) * kPixelsPerUnit));
}

std::string cell_attrs(int cx, int cy) {
  return rect_attrs(cx * kCell, cy * kCell, (cx + 1) * kCell, (cy + 1) * kCell);
}

// Rejects non-finite or inverted boxes, so no NaN or negative size reaches an SVG attribute.
bool drawable(const brambolt::Footprint& f) {
  return std::isfinite(f.min_x) && std::isfinite(f.min_y) && std::isfinite(f.max_x) &&
         std::isfinite(f.max_y) && f.min_x <= f.max_x && f.min_y <= f.max_y;
}

double height(const LandblockView& view, int cx, int cy) {
  // Heights are indexed cx·9 + cy over the 9×9 vertices; (8, 8) is index 80, the last.
  return view.heights[static_cast<size_t>(cx * 9 + cy)];
}

double heading_degrees(const brambolt::Placement& p) {
  // 2·atan2(qz, qw) recovers the angle of a rotation about z. qz = qw = 0.7071 gives 90°.
  return 2.0 * std::atan2(static_cast<double>(p.qz), static_cast<double>(p.qw)) * 180.0 /
         std::numbers::pi;
}

using brambolt::Candidate;
using brambolt::Fate;
using brambolt::Stage;

// The fates of dropped candidates, in the engine's order.
constexpr std::array kDroppedFates{
    Fate::NoScene, Fate::Frequency, Fate::SkipFlag, Fate::Outside,  Fate::Road,
    Fate::Slope,   Fate::NoModel,   Fate::Building, Fate::Object,   Fate::NonFinite,
};

// A dropped candidate is drawn where the engine computed its position.
bool has_position(const Candidate& c) {
  // A candidate needs to have reached the position stage and to have finite x and y; others are
  // only counted in the legend.
  return stage_of(c.fate) >= Stage::Position && std::isfinite(c.x) && std::isfinite(c.y);
}

struct Counts {
  std::map<uint32_t, size_t> per_model;  // sorted by id: the legend's order
  std::map<Fate, size_t> per_fate;       // dropped candidates
  // The bool from has_position adds 0 or 1, so this counts the crosses dropped() will draw.
  size_t dropped_drawn = 0;
  int road_cells = 0;
  int road_vertices = 0;
  // The minimum and maximum over all vertex heights. They scale the terrain shading and are
  // printed in the summary and the legend.
  double low = 0, high = 0;  // terrain height range
};

Counts count(const LandblockView& view) {
  Counts c;
  for (const PlacedObject& o : view.objects) ++c.per_model[o.placement.obj_id];
  for (const Candidate& d : view.dropped) {
    ++c.per_fate[d.fate];
    c.dropped_drawn += has_position(d);
  }
  for (int cx = 0; cx < kCells; ++cx) {
    // The road-cell test is the bake's own, run over all 8×8 cells.
    for (int cy = 0; cy < kCells; ++cy) c.road_cells += is_road_cell(view.terrain, cx, cy);
  }
  // Counts the vertex words with road bits, over all 81 vertices.
  for (uint16_t word : view.terrain) c.road_vertices += is_road(word);
  auto [low, high] = std::minmax_element(view.heights.begin(), view.heights.end());
  c.low = *low;
  c.high = *high;
  return c;
}

void header(std::string& svg, const LandblockView& view, const Counts& c, double height,
            const RenderOptions& options) {
  // Escaped once here because the mode name goes into both the title and the heading text.
  const std::string mode = xml_escape(brambolt::bake_mode_name(view.mode));
  emit(svg, R"svg(<?xml version="1.0" encoding="UTF-8"?>)svg");
  emit(svg,
       R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" )svg"
       R"svg(viewBox="0 0 {0} {1}" font-family="DejaVu Sans, Helvetica, Arial, sans-serif" )svg"
       R"svg(font-size="12">)svg",
       num(kWidth), num(height));
  emit(svg, "<title>Landblock 0x{:04X} ({})</title>", view.landblock, mode);
  emit(svg, R"svg(<rect width="{}" height="{}" fill="#ffffff"/>)svg", num(kWidth), num(height));
  emit(svg,
       R"svg(<text x="{}" y="28" font-size="18" font-weight="bold">)svg"
       "Landblock 0x{:04X} · mode {}</text>",
       num(kLeft), view.landblock, mode);
  emit(svg,
       R"svg(<text x="{}" y="50">{} objects of {} models, {} building footprints, )svg"
       "{} road cells; terrain {} to {}{}</text>",
       num(kLeft), view.objects.size(), c.per_model.size(), view.buildings.size(), c.road_cells,
       num(c.low), num(c.high),
       options.show_dropped ? fmt::format("; {} candidates dropped", view.dropped.size()) : "");
  if (view.buildings_warning) {
    // Placed at y 66, just under the summary line at y 50, and above the map, which starts at 72.
    emit(svg, R"svg(<text x="{}" y="66" fill="#b00000">{}</text>)svg", num(kLeft),
         xml_escape(*view.buildings_warning));
  }
  // The "map" clip is the landblock square. The "near" clip extends it 16 pixels on each side, so
  // crosses just outside still show. The hatch pattern fills road cells and the road legend box,
  // and the gradient fills the legend's height swatch. Placeholders {0} to {8} are reused by
  // index.
  emit(svg,
       R"svg(<defs><clipPath id="map"><rect x="{0}" y="{1}" width="{2}" height="{2}"/>)svg"
       R"svg(</clipPath><clipPath id="near"><rect x="{6}" y="{7}" width="{8}" height="{8}"/>)svg"
       R"svg(</clipPath><pattern id="road" width="8" height="8" patternUnits="userSpaceOnUse" )svg"
       R"svg(patternTransform="rotate(45)"><rect width="3" height="8" fill="{3}" )svg"
       R"svg(fill-opacity="0.6"/></pattern><linearGradient id="heights" x1="0" x2="1">)svg"
       R"svg(<stop offset="0" stop-color="{4}"/><stop offset="1" stop-color="{5}"/>)svg"
       "</linearGradient></defs>",
       num(kLeft), num(kTop), num(kMapPixels), kRoadColour, height_colour(0), height_colour(1),
       num(kLeft - kNearPixels), num(kTop - kNearPixels), num(kMapPixels + 2 * kNearPixels));
}

void terrain(std::string& svg, const LandblockView& view, const Counts& c) {
  // A flat landblock has a range of 0, and every cell then gets the middle colour, t = 0.5.
  const double range = c.high - c.low;
  emit(svg, R"svg(<g id="terrain">)svg");
  for (int cx = 0; cx < kCells; ++cx) {
    for (int cy = 0; cy < kCells; ++cy) {
      // Each cell is shaded by the mean of its four corner heights.
      const double mean = (height(view, cx, cy) + height(view, cx + 1, cy) +
                           height(view, cx, cy + 1) + height(view, cx + 1, cy + 1)) /
                          4;
      emit(svg, R"svg(<rect {} fill="{}"><title>cell ({}, {}): mean height {}</title></rect>)svg",
           cell_attrs(cx, cy), height_colour(range > 0 ? (mean - c.low) / range : 0.5), cx, cy,
           num(mean));
    }
  }
  emit(svg, "</g>");
  emit(svg, R"svg(<g id="roads">)svg");
  for (int cx = 0; cx < kCells; ++cx) {
    for (int cy = 0; cy < kCells; ++cy) {
      if (!is_road_cell(view.terrain, cx, cy)) continue;
      emit(svg, R"svg(<rect class="road-cell" {} fill="url(#road)"/>)svg", cell_attrs(cx, cy));
    }
  }
  for (size_t i = 0; i < view.terrain.size(); ++i) {
    if (!is_road(view.terrain[i])) continue;
    // Vertex i sits at column i / 9 and row i % 9, the same layout height() reads. For example i =
    // 10 is (24, 24).
    const double x = static_cast<double>(i / 9) * kCell, y = static_cast<double>(i % 9) * kCell;
    emit(svg, R"svg(<rect class="road-vertex" x="{}" y="{}" width="8" height="8" fill="{}"/>)svg",
         num(px(x) - 4), num(py(y) - 4), kRoadColour);
  }
  emit(svg, "</g>");
}

void grid(std::string& svg, const LandblockView& view) {
  emit(svg, R"svg(<g id="grid" stroke="#000000" stroke-opacity="0.35" stroke-width="1">)svg");
  // Nine lines in each direction, i = 0 to 8, bound the eight cells.
  for (int i = 0; i <= kCells; ++i) {
    const double at = i * kCell;
    emit(svg, R"svg(<line x1="{}" y1="{}" x2="{}" y2="{}"/>)svg", num(px(at)), num(py(0)),
         num(px(at)), num(py(kSize)));
    emit(svg, R"svg(<line x1="{}" y1="{}" x2="{}" y2="{}"/>)svg", num(px(0)), num(py(at)),
         num(px(kSize)), num(py(at)));
  }
  // The split only matters where heights come from the triangles.
  if (view.mode == brambolt::BakeMode::AceCompat) {
    for (int cx = 0; cx < kCells; ++cx) {
      for (int cy = 0; cy < kCells; ++cy) {
        const double x0 = cx * kCell, x1 = x0 + kCell, y0 = cy * kCell, y1 = y0 + kCell;
        const bool rises =
            split_rises(view.landblock, static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
        emit(svg,
             R"svg(<line class="split" x1="{}" y1="{}" x2="{}" y2="{}" )svg"
             R"svg(stroke-dasharray="4 4"/>)svg",
             num(px(x0)), num(py(rises ? y0 : y1)), num(px(x1)), num(py(rises ? y1 : y0)));
      }
    }
  }
  emit(svg, "</g>");
}

void buildings(std::string& svg, const LandblockView& view) {
  // Clipped to the map, so footprints that cross the landblock edge are cut at it.
  emit(svg, R"svg(<g id="buildings" clip-path="url(#map)">)svg");
  for (const brambolt::Footprint& f : view.buildings) {
    if (!drawable(f)) continue;
    emit(svg,
         R"svg(<rect class="building" {} fill="{}" fill-opacity="0.35" stroke="{}" )svg"
         R"svg(stroke-width="2"/>)svg",
         rect_attrs(f.min_x, f.min_y, f.max_x, f.max_y), kBuildingColour, kBuildingColour);
  }
  emit(svg, "</g>");
}

// A cross of half-width `r` pixels at picture point (x, y).
std::string cross(double x, double y, double r) {
  // Two subpaths draw the two diagonals of a square of side 2r.
  return fmt::format("M{} {}L{} {}M{} {}L{} {}", num(x - r), num(y - r), num(x + r), num(y + r),
                     num(x - r), num(y + r), num(x + r), num(y - r));
}

// A dropped candidate's tooltip: its fate and the values computed for it.
std::string dropped_title(const Candidate& c) {
  std::string text = fmt::format("{}: 0x{:08X} from vertex ({}, {}) object {}, scene 0x{:08X}; "
                                 "at ({:.6f}, {:.6f})",
                                 brambolt::fate_name(c.fate), c.obj_id, c.cell_x, c.cell_y,
                                 c.obj_idx, c.scene_id, c.x, c.y);
  // Each clause appears only once the engine reached the stage that computes it, so a candidate
  // dropped early shows no unset values.
  if (c.has_slope) {
    fmt::format_to(std::back_inserter(text), ", slope {:.4f} rad, allowed {:.4f} to {:.4f}",
                   c.slope, c.min_slope, c.max_slope);
  }
  if (stage_of(c.fate) >= Stage::Placement) {
    fmt::format_to(std::back_inserter(text), ", z {:.6f}, heading {:.1f}°, scale {:.6f}", c.z,
                   static_cast<double>(c.heading) * 180.0 / std::numbers::pi, c.scale);
  }
  if (stage_of(c.fate) >= Stage::Footprint) {
    const brambolt::Footprint& f = c.footprint;
    fmt::format_to(std::back_inserter(text), ", footprint ({:.2f}, {:.2f}) to ({:.2f}, {:.2f})",
                   f.min_x, f.min_y, f.max_x, f.max_y);
  }
  // Only these two fates name what they collided with: a building index, or the other object's id
  // and source.
  if (c.fate == Fate::Building) {
    fmt::format_to(std::back_inserter(text), "; meets building {}", c.blocker.building);
  } else if (c.fate == Fate::Object) {
    fmt::format_to(std::back_inserter(text), "; meets 0x{:08X} from vertex ({}, {}) object {}",
                   c.blocker.obj_id, c.blocker.cell_x, c.blocker.cell_y, c.blocker.obj_idx);
  }
  return text;
}

void dropped(std::string& svg, const LandblockView& view) {
  emit(svg, R"svg(<g id="dropped" clip-path="url(#near)" fill="none" stroke-width="1.5" )svg"
            R"svg(stroke-opacity="0.5">)svg");
  for (const Candidate& c : view.dropped) {
    if (!has_position(c)) continue;
    const char* colour = fate_colour(c.fate);
    std::string box;
    // The dashed box needs both a computed footprint and one that can be drawn; otherwise the
    // cross is drawn alone.
    if (stage_of(c.fate) >= Stage::Footprint && drawable(c.footprint)) {
      const brambolt::Footprint& f = c.footprint;
      box = fmt::format(R"svg(<rect {} stroke="{}" stroke-dasharray="3 3"/>)svg",
                        rect_attrs(f.min_x, f.min_y, f.max_x, f.max_y), colour);
    }
    emit(svg,
         R"svg(<g class="dropped" data-fate="{}"><title>{}</title>{}<path d="{}" )svg"
         R"svg(stroke="{}"/></g>)svg",
         brambolt::fate_name(c.fate), xml_escape(dropped_title(c)), box,
         cross(px(c.x), py(c.y), 3), colour);
  }
  emit(svg, "</g>");
}

void objects(std::string& svg, const LandblockView& view) {
  // Drawn after the dropped group, so placed objects sit on top of the faint crosses.
  emit(svg, R"svg(<g id="objects" clip-path="url(#map)">)svg");
  for (const PlacedObject& o : view.objects) {
    const brambolt::Placement& p = o.placement;
    // The same id gives the same colour as its legend row.
    const std::string colour = model_colour(p.obj_id);
    std::string box;
    if (drawable(o.footprint)) {
      const brambolt::Footprint& f = o.footprint;
      box = fmt::format(R"svg(<rect {} fill="{}" fill-opacity="0.3" stroke="{}"/>)svg",
                        rect_attrs(f.min_x, f.min_y, f.max_x, f.max_y), colour, colour);
    }
    emit(svg,
         R"svg(<g class="object"><title>0x{:08X} at ({:.6f}, {:.6f}, {:.6f}), )svg"
         R"svg(heading {:.1f}°, scale {:.6f}, from vertex ({}, {}) object {}</title>)svg"
         R"svg({}<circle cx="{}" cy="{}" r="3" fill="{}" stroke="#ffffff"/></g>)svg",
         p.obj_id, p.x, p.y, p.z, heading_degrees(p), p.scale, p.source_cell_x, p.source_cell_y,
         p.source_obj_idx, box, num(px(p.x)), num(py(p.y)), colour);
  }
  emit(svg, "</g>");
}

void axes(std::string& svg) {
  emit(svg, R"svg(<g id="axes" fill="#333333">)svg");
  for (int i = 0; i <= kCells; ++i) {
    // Labels fall every 24 units, 0 to 192, on both axes.
    const int at = i * static_cast<int>(kCell);
    emit(svg, R"svg(<text x="{}" y="{}" text-anchor="middle">{}</text>)svg", num(px(at)),
         num(py(0) + 18), at);
    emit(svg, R"svg(<text x="{}" y="{}" text-anchor="end">{}</text>)svg", num(px(0) - 8),
         num(py(at) + 4), at);
  }
  emit(svg, R"svg(<text x="{}" y="{}" text-anchor="middle">x (column) →</text>)svg",
       num(px(kSize / 2)), num(py(0) + 40));
  // Turned a quarter counter-clockwise: its arrow points up the y axis.
  emit(svg,
       R"svg(<text x="{0}" y="{1}" text-anchor="middle" transform="rotate(-90 {0} {1})">)svg"
       "y (row) →</text>",
       num(kLeft - 44), num(py(kSize / 2)));
  emit(svg, "</g>");
}

// The legend, one row at a time downwards from the top of the map.
class Legend {
 public:
  // Keeps a reference to the caller's string, so it must not outlive it.
  explicit Legend(std::string& svg) : svg_(svg) {}

  double bottom() const { return y_; }

  void heading(std::string_view text) {
    // Every heading but the first gets a blank row above it; y_ is still kTop only before the
    // first row.
    if (y_ > kTop) y_ += kLegendRow;
    emit(svg_, R"svg(<text x="{}" y="{}" font-weight="bold">{}</text>)svg", num(kLegendLeft),
         num(y_ + 11), xml_escape(text));
    // A heading row is 22 pixels tall, 4 more than an ordinary row.
    y_ += kLegendRow + 4;
  }

  // A 16 x 12 box with the given paint attributes, and its label.
  void box(std::string_view paint, std::string_view label) {
    row(fmt::format(R"svg(<rect x="{}" y="{}" width="16" height="12" {}/>)svg", num(kLegendLeft),
                    num(y_), paint),
        label);
  }

  // The swatch made by `draw` from the row's top edge, and its label.
  template <class Draw>
  void custom(Draw draw, std::string_view label) {
    // draw receives the row's top edge and returns the swatch's SVG.
    row(draw(y_), label);
  }

  void text(std::string_view label) { row("", label); }

 private:
  void row(const std::string& swatch, std::string_view label) {
    emit(svg_, R"svg({}<text x="{}" y="{}">{}</text>)svg", swatch,
         num(kLegendLeft + (swatch.empty() ? 0 : 24)), num(y_ + 11), xml_escape(label));
    y_ += kLegendRow;
  }

  std::string& svg_;
  // The first row lines up with the top of the map.
  double y_ = kTop;
};

double legend(std::string& svg, const LandblockView& view, const Counts& c,
              const RenderOptions& options) {
  emit(svg, R"svg(<g id="legend">)svg");
  Legend legend(svg);
  legend.heading("Models");
  // per_model is a map, so rows come in ascending id order.
  for (const auto& [id, n] : c.per_model) {
    const std::string colour = model_colour(id);
    legend.box(fmt::format(R"svg(fill="{0}" fill-opacity="0.6" stroke="{0}")svg", colour),
               fmt::format("0x{:08X} × {}", id, n));
  }
  if (c.per_model.empty()) legend.text("no objects placed");

  legend.heading("Key");
  legend.box(fmt::format(R"svg(fill="{0}" fill-opacity="0.35" stroke="{0}")svg", kBuildingColour),
             fmt::format("building footprint ({})", view.buildings.size()));
  legend.box(fmt::format(R"svg(fill="url(#road)" stroke="{}")svg", kRoadColour),
             fmt::format("road cell, as the bake tests it ({})", c.road_cells));
  legend.custom(
      [](double y) {
        return fmt::format(R"svg(<rect x="{}" y="{}" width="8" height="8" fill="{}"/>)svg",
                           num(kLegendLeft + 4), num(y + 2), kRoadColour);
      },
      fmt::format("terrain vertex with road bits ({})", c.road_vertices));
  if (view.mode == brambolt::BakeMode::AceCompat) {
    legend.custom(
        [](double y) {
          return fmt::format(R"svg(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="#000000" )svg"
                             R"svg(stroke-opacity="0.6" stroke-dasharray="4 4"/>)svg",
                             num(kLegendLeft), num(y + 12), num(kLegendLeft + 16), num(y));
        },
        "terrain triangle split");
  }
  legend.custom(
      [](double y) {
        return fmt::format(
            R"svg(<circle cx="{}" cy="{}" r="3" fill="#666666" stroke="#ffffff"/>)svg",
            num(kLegendLeft + 8), num(y + 6));
      },
      "object position; box: model footprint");
  legend.box(R"svg(fill="url(#heights)")svg",
             fmt::format("terrain height {} to {}", num(c.low), num(c.high)));

  if (options.show_dropped) {
    legend.heading("Dropped candidates");
    // All ten fates are listed in a fixed order, including those with a count of 0.
    for (Fate fate : kDroppedFates) {
      const auto it = c.per_fate.find(fate);
      const size_t n = it == c.per_fate.end() ? 0 : it->second;
      const std::string label = fmt::format("{} ({})", brambolt::fate_name(fate), n);
      // Fates before the position stage are never drawn, so their rows get no cross swatch.
      if (stage_of(fate) < Stage::Position) {
        legend.text(label + ", no position");
        continue;
      }
      legend.custom(
          [fate](double y) {
            return fmt::format(R"svg(<path d="{}" stroke="{}" stroke-width="1.5"/>)svg",
                               cross(kLegendLeft + 8, y + 6, 4), fate_colour(fate));
          },
          label);
    }
    legend.text(fmt::format("{} of {} drawn", c.dropped_drawn, view.dropped.size()));
  }
  emit(svg, "</g>");
  // The y just below the last row; render_svg grows the picture to fit it.
  return legend.bottom();
}

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  // Reserves for the case where nothing needs escaping; each escape grows the string further.
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // The cast to unsigned char lets bytes from 0x80 up, such as UTF-8 sequences, pass
      // unchanged; carriage return becomes "?".
      default:
        // XML has no way to hold most control characters, escaped or not.
        out += static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' ? '?' : ch;
    }
  }
  return out;
}

std::string render_svg(const LandblockView& view, const RenderOptions& options) {
  const Counts c = count(view);
  // The legend is drawn into its own text first: its length decides the
  // picture's height.
  std::string legend_svg;
  const double legend_bottom = legend(legend_svg, view, c, options);
  // The picture is at least 72 + 768 + 56 = 896 pixels tall, taller if the legend ends lower.
  const double height = std::max(kTop + kMapPixels + kBottom, legend_bottom + 16);

  std::string svg;
  header(svg, view, c, height, options);
  terrain(svg, view, c);
  grid(svg, view);
  buildings(svg, view);
  // Drawn before the objects, so placed objects cover the crosses.
  if (options.show_dropped) dropped(svg, view);
  objects(svg, view);
  axes(svg);
  // The legend was rendered first but is appended last, after the axes.
  svg += legend_svg;
  svg += "</svg>\n";
  return svg;
}

}  // namespace torvanel::preview
