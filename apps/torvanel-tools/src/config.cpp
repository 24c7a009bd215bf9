/*
 * Turns the Cli texts into a RunConfig with the bake library's parsers, where TV_TRY returns the
 * first failure. It also formats the run banner from the texts and the converted values together.
 */
#include "config.hpp"

#include <fmt/format.h>

#include "torvanel/bake/landblock_spec.hpp"
#include "torvanel/bake/mode_option.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::tools {

bake::Result<RunConfig> resolve_config(const Cli& cli) {
  TV_TRY(uint32_t region_did, bake::parse_hex_u32(cli.region_did));
  TV_TRY(std::vector<uint16_t> landblocks, bake::parse_landblock_spec(cli.landblocks));
  TV_TRY(brambolt::BakeMode mode, bake::parse_mode(cli.mode));
  return RunConfig{region_did, std::move(landblocks), mode};
}

std::string format_banner(const Cli& cli, const RunConfig& config) {
  // The region prints as 0x plus eight upper-case hex digits, so the default comes out as
  // 0x13000000.
  return fmt::format(
      "brambolt: --dat-dir={} --landblocks={} ({} LBs) --region-did=0x{:08X} --mode={} --out={}",
      common::path_text(cli.dat_dir), cli.landblocks, config.landblocks.size(),
      config.region_did, brambolt::bake_mode_name(config.mode), common::path_text(cli.out));
}

}  // namespace torvanel::tools
