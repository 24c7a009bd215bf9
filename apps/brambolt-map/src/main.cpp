// brambolt-map: draws a bake's output directory as a PNG map, one square
// per landblock coloured by its number of placements, or with --diff by
// how many of its objects differ from another bake.
//
// Exit status: 0 when the map is written, 1 when a bake cannot be read or
// is malformed or the map cannot be written, 2 for a usage error.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <string>

#include "content.hpp"
#include "map_picture.hpp"
#include "png_file.hpp"
#include "torvanel/bake/error.hpp"
#include "torvanel/bake/version.hpp"

namespace {

constexpr int kUsageError = 2;

torvanel::bake::Result<void> run(const std::string& out, const std::string& png,
                                 const std::optional<std::string>& other) {
  using namespace torvanel::map;
  TV_TRY(const MapContent content,
         map_content(out, other ? std::optional<std::filesystem::path>(*other) : std::nullopt));
  return write_png(png, draw_map(content), picture_title(content));
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, png;
  std::optional<std::string> other;
  CLI::App app("Draw a bake's output directory as a PNG map of its landblocks", "brambolt-map");
  try {
    app.set_version_flag("-V,--version",
                         fmt::format("brambolt-map {}", torvanel::bake::kVersion));
    app.add_option("--out", out, "The bake's output directory")->type_name("DIR")->required();
    app.add_option("--png", png, "The PNG file to write (created or replaced)")
        ->type_name("FILE")
        ->required();
    app.add_option("--diff", other,
                   "Another bake's output directory: colour each landblock by how many of "
                   "its objects differ from it")
        ->type_name("OTHER");
    app.parse(argc, argv);
  } catch (const CLI::Error& e) {
    return app.exit(e, std::cout, std::cerr) == 0 ? 0 : kUsageError;
  }

  if (auto done = run(out, png, other); !done) {
    std::cerr << done.error().report() << std::flush;
    return 1;
  }
  return 0;
}
