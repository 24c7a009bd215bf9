#pragma once

#include <string_view>

#include "problem.hpp"
#include "torvanel/bake/manifest_parse.hpp"

namespace torvanel::verify {

using bake::Manifest;

// Checks the text of a manifest against the seven lines this version of
// the bake writes (its own tool versions on the "bake-tool-version" line)
// and adds one problem per fault to `report`, under the file name `name`.
Manifest check_manifest(std::string_view text, std::string_view name, VerifyReport& report);

}  // namespace torvanel::verify
