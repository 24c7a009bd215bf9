// brambolt-diff: what changed between two bakes. Compares two output
// directories, their manifests line by line and their placement files
// placement by placement. Reads only.
//
// Exit status: 0 when nothing differs (beyond the tolerance), 1 when
// something does, 2 for a usage error or an input that cannot be read or
// is malformed.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "diff.hpp"
#include "json_output.hpp"
#include "text_output.hpp"
#include "torvanel/bake/error.hpp"
#include "torvanel/bake/version.hpp"

namespace {

using torvanel::bake::Error;

constexpr int kUsageError = 2;

// Flushes stdout first so that output already written appears before the error when both streams
// share a terminal. Every failure exits with the same status 2 as a usage error.
int fail(const Error& error) {
  std::fflush(stdout);
  std::cerr << error.report() << std::flush;
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  std::string a, b, tolerance;
  bool json = false;
  CLI::App app(
      "Compare two brambolt output directories: the manifests line by line, the placement files "
      "placement by placement (matched by source_cell_x, source_cell_y and source_obj_idx)",
      "brambolt-diff");
  try {
    app.set_version_flag("-V,--version",
                         fmt::format("brambolt-diff {}", torvanel::bake::kVersion));
    app.add_option("A", a, "Output directory of the earlier bake")->type_name("DIR")->required();
    app.add_option("B", b, "Output directory of the later bake")->type_name("DIR")->required();
    app.add_option("--tolerance", tolerance,
                   "Count floats at most this far apart as equal (a non-negative decimal, e.g. "
                   "0.000001)")
        ->type_name("T");
    app.add_flag("--json", json, "One JSON object per difference, then a summary object");
    app.footer(
        "Exit status: 0 when nothing differs (beyond the tolerance), 1 when something does, 2 for "
        "a usage error or an input that cannot be read or is malformed.");
    app.parse(argc, argv);
  } catch (const CLI::Error& e) {
    // app.exit prints the help, the version or the parse error; its 0 for help and version stays
    // 0, and any other code becomes 2.
    return app.exit(e, std::cout, std::cerr) == 0 ? 0 : kUsageError;
  }

  torvanel::diff::DiffOptions options;
  options.a = a;
  options.b = b;
  // Tests whether the option was given at all, so an explicit empty value still reaches parse and
  // is rejected there.
  if (!app.get_option("--tolerance")->empty()) {
    options.tolerance = torvanel::diff::SixDecimal::parse(tolerance);
    if (!options.tolerance) {
      return fail(Error::msg(fmt::format(
          "invalid --tolerance `{}`: expected a non-negative decimal such as 0.000001", tolerance)));
    }
  }

  std::unique_ptr<torvanel::diff::DiffOutput> output;
  if (json) {
    // Both outputs write to stdout; --json changes only the format.
    output = std::make_unique<torvanel::diff::JsonOutput>(stdout);
  } else {
    output = std::make_unique<torvanel::diff::TextOutput>(stdout);
  }
  auto summary = torvanel::diff::diff_output_dirs(options, *output);
  if (!summary) return fail(summary.error());
  // Buffered writes can fail when flushed, so the flush is checked before the status is chosen and
  // a failure exits with 2.
  if (std::fflush(stdout) != 0) return fail(Error::msg("write standard output"));
  // 1 when the manifest differs or any landblock differs beyond the tolerance or is on one side
  // only, as DiffSummary::any decides.
  return summary->any() ? 1 : 0;
}
