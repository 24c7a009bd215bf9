// brambolt-explain: bakes one landblock in memory, exactly as the bake
// would, and prints every candidate the engine weighed with its fate and the
// values computed for it; writes no file.
//
// Exit status: 0 when the explanation is printed, 1 when the landblock
// cannot be baked or standard output cannot be written, 2 for a usage error
// (including a value that does not parse).

#include <fmt/format.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "explain.hpp"
#include "report.hpp"
#include "torvanel/bake/error.hpp"
#include "torvanel/bake/landblock_spec.hpp"
#include "torvanel/bake/mode_option.hpp"
#include "torvanel/bake/version.hpp"
#include "torvanel/common/file_io.hpp"

namespace {

using torvanel::bake::Error;

constexpr int kUsageError = 2;

int fail(const Error& error, int status) {
  std::cerr << error.report() << std::flush;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dat_dir, landblock, mode = "ace-compat", region_did = "0x13000000";
  bool json = false;
  CLI::App app(
      "Bake one landblock in memory and print every candidate the engine weighed, with its fate "
      "(placed or why it was dropped) and the values computed for it",
      "brambolt-explain");
  try {
    app.set_version_flag("-V,--version",
                         fmt::format("brambolt-explain {}", torvanel::bake::kVersion));
    app.add_option("--dat-dir", dat_dir, "Directory containing the three retail base DATs")
        ->type_name("PATH")
        ->required();
    app.add_option("--landblock", landblock, "The landblock to explain, a hex id such as `0xA9B4`")
        ->type_name("LB")
        ->required();
    app.add_option("--mode", mode, "Bake mode, `ace-compat` or `strict`, as for brambolt")
        ->type_name("MODE")
        ->capture_default_str();
    app.add_option("--region-did", region_did, "Region DID, as for brambolt")
        ->type_name("DID")
        ->capture_default_str();
    app.add_flag("--json", json,
                 "Print JSON Lines, one object per candidate, and last a {\"summary\":{...}} "
                 "object counting the fates");
    app.parse(argc, argv);
  } catch (const CLI::Error& e) {
    return app.exit(e, std::cout, std::cerr) == 0 ? 0 : kUsageError;
  }

  auto region = torvanel::bake::parse_hex_u32(region_did);
  if (!region) return fail(region.error(), kUsageError);
  auto lb = torvanel::bake::parse_landblock_id(landblock);
  if (!lb) return fail(lb.error(), kUsageError);
  auto bake_mode = torvanel::bake::parse_mode(mode);
  if (!bake_mode) return fail(bake_mode.error(), kUsageError);

  // Standard output carries the explanation alone: log records, which only
  // warnings and errors pass, go to standard error.
  spdlog::set_default_logger(spdlog::stderr_logger_st("brambolt-explain"));
  spdlog::set_level(spdlog::level::warn);

  auto explanation = torvanel::explain::explain_landblock(dat_dir, *region, *lb, *bake_mode);
  if (!explanation) return fail(explanation.error(), 1);
  if (explanation->buildings_warning) {
    std::cerr << "warning: " << *explanation->buildings_warning << "\n";
  }
  const std::string text = json ? torvanel::explain::format_json_lines(*explanation)
                                : torvanel::explain::format_text(*explanation);
  if (auto written = torvanel::common::write_all(STDOUT_FILENO, text); !written) {
    return fail(Error(written.error()).context("write standard output"), 1);
  }
  return 0;
}
