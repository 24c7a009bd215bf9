/*
 * Turns an Explanation into one of two printed forms. The text form has a header line, a vertex
 * line each time the cell changes and one indented line per candidate; the JSON Lines form has one
 * object per candidate. TextFields and JsonFields offer the same calls, so the templates
 * append_values and append_blocker write the same fields in the same order for both forms. Both
 * forms end with the count of each fate from count_fates.
 */
#include "report.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

#include "torvanel/bake/number_text.hpp"
#include "torvanel/brambolt/bake_mode.hpp"

namespace torvanel::explain {
namespace {

using brambolt::Candidate;
using brambolt::Fate;
using brambolt::Stage;

void append_id(std::string& out, uint32_t id) {
  out += "0x";
  bake::append_hex8(out, id);
}

// Text: " key=value" pairs.
class TextFields {
 public:
  // Keeps a reference to `out`, which must outlive the writer; every call appends a space, the
  // key, "=" and the value.
  explicit TextFields(std::string& out) : out_(out) {}

  void number(std::string_view key, uint32_t value) {
    start(key);
    bake::append_decimal(out_, value);
  }
  void id(std::string_view key, uint32_t value) {
    start(key);
    append_id(out_, value);
  }
  void real(std::string_view key, float value) {
    start(key);
    bake::append_fixed6(out_, value);
  }
  void text(std::string_view key, std::string_view value) {
    start(key);
    out_ += value;
  }

 private:
  void start(std::string_view key) {
    out_ += ' ';
    out_ += key;
    out_ += '=';
  }

  std::string& out_;
};

// JSON: "key":value members of an object already opened.
class JsonFields {
 public:
  explicit JsonFields(std::string& out) : out_(out) {}

  void number(std::string_view key, uint32_t value) {
    start(key);
    bake::append_decimal(out_, value);
  }
  void id(std::string_view key, uint32_t value) {
    start(key);
    out_ += '"';
    append_id(out_, value);
    out_ += '"';
  }
  // JSON has no number for NaN or infinity, so a non-finite value is written as a string.
  void real(std::string_view key, float value) {
    start(key);
    if (std::isfinite(value)) {
      bake::append_fixed6(out_, value);
    } else {
      out_ += '"';
      bake::append_fixed6(out_, value);
      out_ += '"';
    }
  }
  void text(std::string_view key, std::string_view value) {
    start(key);
    out_ += '"';
    out_ += value;  // fate and reason names: nothing to escape
    out_ += '"';
  }
  // Opens the object member `key`: its members follow through another
  // JsonFields, then its closing brace.
  void open(std::string_view key) {
    start(key);
    out_ += '{';
  }

 private:
  // Writes a comma before every member but this writer's first. first_ belongs to the writer, so
  // each nested object needs a writer of its own.
  void start(std::string_view key) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += key;
    out_ += "\":";
  }

  std::string& out_;
  bool first_ = true;
};

// The values the engine computed for `c` up to its fate, in print order.
template <class Fields>
void append_values(Fields& f, const Candidate& c) {
  // Stages are ordered, so a candidate dropped before Position prints no coordinates, and one
  // dropped before Placement prints no z, heading, rotation or scale. The slope values follow
  // their own flag.
  const Stage stage = brambolt::stage_of(c.fate);
  if (stage >= Stage::Position) {
    f.real("x", c.x);
    f.real("y", c.y);
  }
  if (c.has_slope) {
    f.real("slope", c.slope);
    f.real("min_slope", c.min_slope);
    f.real("max_slope", c.max_slope);
  }
  if (stage >= Stage::Placement) {
    f.real("z", c.z);
    f.real("heading", c.heading);
    f.real("qw", c.qw);
    f.real("qz", c.qz);
    f.real("scale", c.scale);
  }
}

template <class Fields>
void append_blocker(Fields& f, const Explanation& explanation, const Candidate& c) {
  // blocker.building is a position in explanation.buildings; what gets printed is that Source's
  // own index and model id.
  if (c.fate == Fate::Building) {
    // The engine's footprints are the explanation's buildings, one for one.
    const bake::BuildingFootprints::Source& building = explanation.buildings[c.blocker.building];
    f.number("blocker_building", building.index);
    f.id("blocker_model_id", building.model_id);
  } else if (c.fate == Fate::Object) {
    f.number("blocker_cell_x", c.blocker.cell_x);
    f.number("blocker_cell_y", c.blocker.cell_y);
    f.number("blocker_obj_idx", c.blocker.obj_idx);
    f.id("blocker_obj_id", c.blocker.obj_id);
  }
}

void append_text_candidate(std::string& out, const Explanation& explanation, const Candidate& c) {
  out += "  ";
  // A candidate with no scene has no object, so its line holds only the fate and the reason.
  if (c.fate == Fate::NoScene) {
    out += fmt::format("{} {}\n", brambolt::fate_name(c.fate),
                       brambolt::no_scene_reason_name(c.reason));
    return;
  }
  out += fmt::format("obj {} 0x{:08X} {}", c.obj_idx, c.obj_id, brambolt::fate_name(c.fate));
  TextFields f(out);
  append_values(f, c);
  // TextFields has no nested form, so the box is written directly as
  // footprint=min_x,min_y,max_x,max_y.
  if (brambolt::stage_of(c.fate) >= Stage::Footprint) {
    out += " footprint=";
    bake::append_fixed6(out, c.footprint.min_x);
    out += ',';
    bake::append_fixed6(out, c.footprint.min_y);
    out += ',';
    bake::append_fixed6(out, c.footprint.max_x);
    out += ',';
    bake::append_fixed6(out, c.footprint.max_y);
  }
  append_blocker(f, explanation, c);
  out += '\n';
}

void append_json_candidate(std::string& out, const Explanation& explanation, const Candidate& c) {
  out += '{';
  JsonFields f(out);
  f.number("cell_x", c.cell_x);
  f.number("cell_y", c.cell_y);
  // scene_id appears only when the vertex has a scene, and obj_idx and obj_id only when there is
  // an object.
  if (c.has_scene) f.id("scene_id", c.scene_id);
  if (c.fate != Fate::NoScene) {
    f.number("obj_idx", c.obj_idx);
    f.id("obj_id", c.obj_id);
  }
  f.text("fate", brambolt::fate_name(c.fate));
  if (c.fate == Fate::NoScene) f.text("reason", brambolt::no_scene_reason_name(c.reason));
  append_values(f, c);
  if (brambolt::stage_of(c.fate) >= Stage::Footprint) {
    // f.open writes "footprint":{ after f's comma. box is a new writer, so min_x gets no comma,
    // and the closing brace is added by hand before f goes on.
    f.open("footprint");
    JsonFields box(out);
    box.real("min_x", c.footprint.min_x);
    box.real("min_y", c.footprint.min_y);
    box.real("max_x", c.footprint.max_x);
    box.real("max_y", c.footprint.max_y);
    out += '}';
  }
  append_blocker(f, explanation, c);
  out += "}\n";
}

}  // namespace

FateCounts count_fates(const Explanation& explanation) {
  FateCounts counts{};
  // Each fate's value is used as an index, so every Fate must be below kFateCount.
  for (const Candidate& c : explanation.candidates) ++counts[static_cast<size_t>(c.fate)];
  return counts;
}

std::string format_text(const Explanation& explanation) {
  std::string out =
      fmt::format("landblock 0x{:04X} mode {} region 0x{:08X}\n", explanation.landblock,
                  brambolt::bake_mode_name(explanation.mode), explanation.region_did);

  const Candidate* previous = nullptr;
  for (const Candidate& c : explanation.candidates) {
    // Candidates come in engine order, and a vertex line is written whenever the cell differs from
    // the previous candidate's, so a cell seen again later gets a second header.
    if (previous == nullptr || previous->cell_x != c.cell_x || previous->cell_y != c.cell_y) {
      out += fmt::format("vertex ({}, {})", c.cell_x, c.cell_y);
      if (c.has_scene) out += fmt::format(" scene 0x{:08X}", c.scene_id);
      out += '\n';
    }
    append_text_candidate(out, explanation, c);
    previous = &c;
  }

  const FateCounts counts = count_fates(explanation);
  // Lists every fate by name in enum order, zero counts included.
  out += fmt::format("summary: {} candidates,", explanation.candidates.size());
  for (size_t i = 0; i < kFateCount; ++i) {
    out += fmt::format(" {}={}", brambolt::fate_name(static_cast<Fate>(i)), counts[i]);
  }
  out += '\n';
  return out;
}

std::string format_json_lines(const Explanation& explanation) {
  std::string out;
  for (const Candidate& c : explanation.candidates) append_json_candidate(out, explanation, c);
  const FateCounts counts = count_fates(explanation);
  out += R"({"summary":{)";
  for (size_t i = 0; i < kFateCount; ++i) {
    // The comma goes before every pair but the first, giving one object keyed by fate name in
    // which every fate is present.
    out += fmt::format(R"({}"{}":{})", i == 0 ? "" : ",", brambolt::fate_name(static_cast<Fate>(i)),
                       counts[i]);
  }
  out += "}}\n";
  return out;
}

}  // namespace torvanel::explain
