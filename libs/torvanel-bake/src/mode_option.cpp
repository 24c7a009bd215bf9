/*
 * Parses the --mode option with brambolt's parser and prefixes any error it reports with "--mode
 * parse error:".
 */
#include "torvanel/bake/mode_option.hpp"

#include <fmt/format.h>

namespace torvanel::bake {

Result<brambolt::BakeMode> parse_mode(std::string_view text) {
  auto mode = brambolt::parse_bake_mode(text);
  if (!mode) {
    return std::unexpected(Error::msg(fmt::format("--mode parse error: {}", mode.error())));
  }
  return *mode;
}

}  // namespace torvanel::bake
