// brambolt-preview: bakes one landblock in memory, exactly as the bake
// would, and draws it as an SVG picture.
//
// `--svg -` writes the picture to standard output; `--show-dropped` also
// draws the candidates the bake did not place.
//
// Exit status: 0 when the picture is written, 1 when the landblock cannot
// be baked or the picture cannot be written, 2 for a usage error (including
// a value that does not parse).

#include <fmt/format.h>

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <string_view>

#include "render.hpp"
#include "torvanel/bake/error.hpp"
#include "torvanel/bake/landblock_spec.hpp"
#include "torvanel/bake/mode_option.hpp"
#include "torvanel/bake/text_file.hpp"
#include "torvanel/bake/version.hpp"
#include "torvanel/common/file_io.hpp"
#include "view.hpp"

namespace {

using torvanel::bake::Error;

constexpr int kUsageError = 2;

int fail(const Error& error, int status) {
  std::cerr << error.report() << std::flush;
  return status;
}

// The picture into the file `path`, or onto standard output for "-".
torvanel::bake::Result<void> write_picture(const std::string& path, std::string_view svg) {
  if (path != "-") return torvanel::bake::write_text_file(path, svg);
  TV_CHECK_CONTEXT(torvanel::common::write_all(STDOUT_FILENO, svg),
                   std::string("write standard output"));
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::string dat_dir, landblock, mode = "ace-compat", region_did = "0x13000000", svg_path;
  torvanel::preview::RenderOptions options;
  CLI::App app("Bake one landblock in memory and draw its scenery as an SVG picture",
               "brambolt-preview");
  try {
    app.set_version_flag("-V,--version",
                         fmt::format("brambolt-preview {}", torvanel::bake::kVersion));
    app.add_option("--dat-dir", dat_dir, "Directory containing the three retail base DATs")
        ->type_name("PATH")
        ->required();
    app.add_option("--landblock", landblock, "The landblock to draw, a hex id such as `0xA9B4`")
        ->type_name("LB")
        ->required();
    app.add_option("--mode", mode, "Bake mode, `ace-compat` or `strict`, as for brambolt")
        ->type_name("MODE")
        ->capture_default_str();
    app.add_option("--region-did", region_did, "Region DID, as for brambolt")
        ->type_name("DID")
        ->capture_default_str();
    app.add_option("--svg", svg_path,
                   "The SVG file to write (created or replaced); `-` for standard output")
        ->type_name("FILE")
        ->required();
    app.add_flag("--show-dropped", options.show_dropped,
                 "Also draw the candidates the bake dropped, marked by their fate");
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

  auto view = torvanel::preview::bake_view(dat_dir, *region, *lb, *bake_mode);
  if (!view) return fail(view.error(), 1);
  if (view->buildings_warning) std::cerr << "warning: " << *view->buildings_warning << "\n";
  const std::string svg = torvanel::preview::render_svg(*view, options);
  if (auto written = write_picture(svg_path, svg); !written) {
    return fail(written.error(), 1);
  }
  return 0;
}
