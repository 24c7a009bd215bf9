#pragma once

#include <string_view>

#include "torvanel/bake/error.hpp"
#include "torvanel/brambolt/bake_mode.hpp"

namespace torvanel::bake {

// A --mode value, in the spellings brambolt::parse_bake_mode accepts;
// otherwise the single message "--mode parse error: {reason}".
Result<brambolt::BakeMode> parse_mode(std::string_view text);

}  // namespace torvanel::bake
