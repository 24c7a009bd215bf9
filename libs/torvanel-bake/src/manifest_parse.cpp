/*
 * Parses the bake manifest into a Manifest plus a list of faults, expecting one `key<TAB>value`
 * line for each entry of kManifestKeys, in that order. parse_manifest splits the text at line
 * feeds and checks the line count, the final line feed and each line's key. It then hands the text
 * after the first tab to take_value, which checks it by line number and fills the matching
 * Manifest field. Faults pile up instead of stopping the parse, so one manifest can report
 * several, each tagged with its line number or with 0 for the count.
 */
#include "torvanel/bake/manifest_parse.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "torvanel/bake/manifest.hpp"
#include "torvanel/bake/text_shape.hpp"

namespace torvanel::bake {
namespace {

// Accepts only what is_plain_decimal allows, then rejects anything from_chars cannot hold in 64
// bits, so an overflowing count gives nothing rather than a wrapped value.
std::optional<uint64_t> decimal(std::string_view text) {
  uint64_t value = 0;
  if (!is_plain_decimal(text)) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// Reads the value of line `number` into `manifest`; what is wrong with it
// otherwise.
std::optional<std::string> take_value(uint64_t number, std::string_view value, Manifest& manifest) {
  // number is 1-based and never above kManifestKeys.size(), because parse_manifest only calls this
  // within that range.
  const std::string_view key = kManifestKeys[number - 1];
  switch (number) {
    case kPortalLine:
    case kCellLine:
    case kLocalLine: {
      if (value.size() != 64 || !is_lower_hex(value)) {
        return fmt::format("\"{}\" must be 64 lower-case hex digits, found {}", key, shown(value));
      }
      std::optional<std::string>& hash = number == kPortalLine ? manifest.portal_hash
                                         : number == kCellLine ? manifest.cell_hash
                                                               : manifest.local_hash;
      hash = std::string(value);
      return std::nullopt;
    }
    case kVersionLine:
      manifest.tool_versions = std::string(value);
      return std::nullopt;
    case kRegionLine: {
      // min keeps substr from throwing on a value shorter than two; for "0x0000ABCD" digits is
      // "0000ABCD", and eight hex digits always fit the uint32_t.
      std::string_view digits = value.substr(std::min<size_t>(value.size(), 2));
      if (!value.starts_with("0x") || digits.size() != 8 || !is_upper_hex(digits)) {
        return fmt::format("\"{}\" must be \"0x\" and eight upper-case hex digits, found {}", key,
                           shown(value));
      }
      uint32_t id = 0;
      std::from_chars(digits.data(), digits.data() + digits.size(), id, 16);
      manifest.region_did = id;
      return std::nullopt;
    }
    case kModeLine: {
      for (brambolt::BakeMode mode : {brambolt::BakeMode::AceCompat, brambolt::BakeMode::Strict}) {
        if (value == brambolt::bake_mode_name(mode)) {
          manifest.mode = mode;
          return std::nullopt;
        }
      }
      return fmt::format("\"{}\" must be \"ace-compat\" or \"strict\", found {}", key,
                         shown(value));
    }
    case kLandblocksLine: {
      constexpr std::string_view kBaked = " baked, ", kSkipped = " skipped";
      const size_t split = value.find(kBaked);
      std::optional<uint64_t> baked, skipped;
      // For "12 baked, 3 skipped": split is 2, from is 10, baked reads "12" and skipped reads the
      // single byte "3" before the suffix.
      if (split != std::string_view::npos && value.ends_with(kSkipped)) {
        const size_t from = split + kBaked.size();
        baked = decimal(value.substr(0, split));
        // The two literals can overlap, as in "1 baked, skipped", where from is 9 but the suffix
        // starts at 8; skipped then stays empty and the value is a fault.
        if (from + kSkipped.size() <= value.size()) {
          skipped = decimal(value.substr(from, value.size() - kSkipped.size() - from));
        }
      }
      if (!baked || !skipped) {
        return fmt::format("\"{}\" must be \"{{N}} baked, {{M}} skipped\", found {}", key,
                           shown(value));
      }
      manifest.baked = baked;
      manifest.skipped = skipped;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

ParsedManifest parse_manifest(std::string_view text) {
  // Lines end at "\n"; what follows the last one, if anything, is a line
  // without its line feed.
  std::vector<std::string_view> lines;
  for (std::string_view rest = text; !rest.empty();) {
    const size_t newline = rest.find('\n');
    lines.push_back(rest.substr(0, newline));
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
  }
  // Empty text counts as terminated; its zero lines are reported by the count check instead.
  const bool last_terminated = text.empty() || text.ends_with('\n');

  ParsedManifest parsed;
  auto fault = [&](uint64_t line, std::string what) {
    parsed.faults.push_back({line, std::move(what)});
  };
  if (lines.size() != kManifestKeys.size()) {
    fault(0, fmt::format("expected {} lines, found {}", kManifestKeys.size(), lines.size()));
  }
  for (uint64_t number = 1; number <= std::min(lines.size(), kManifestKeys.size()); ++number) {
    const std::string_view line = lines[number - 1];
    const std::string_view key = kManifestKeys[number - 1];
    // Only the last split line can lack a line feed, and it is flagged only when it lies within
    // the checked range.
    if (number == lines.size() && !last_terminated) {
      fault(number, "line does not end with a line feed");
    }
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      fault(number, fmt::format("expected \"{}\", a tab and the value, found {}", key, shown(line)));
      continue;
    }
    if (line.substr(0, tab) != key) {
      fault(number, fmt::format("expected key \"{}\", found {}", key, shown(line.substr(0, tab))));
      continue;
    }
    // The value is everything after the first tab, so it may itself contain tabs.
    if (auto bad = take_value(number, line.substr(tab + 1), parsed.manifest)) {
      fault(number, std::move(*bad));
    }
  }
  return parsed;
}

}  // namespace torvanel::bake
