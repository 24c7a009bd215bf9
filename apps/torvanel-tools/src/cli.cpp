/*
 * Parses the bake tool's command line with CLI11 into a Cli value, or into a CliExit when parsing
 * ends the process. parse_cli sets the defaults and registers each option with checks that reject
 * a missing value, text that is not UTF-8, and bad numbers. It then parses. Every outcome CLI11
 * throws, help and version included, is caught and mapped to status 0 or 2. A custom formatter and
 * a custom failure message make help and errors show the same usage line, which is built from the
 * required options. The paths are copied into the result only after a successful parse.
 */
#include "cli.hpp"

#include <unistd.h>

#include <charconv>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "torvanel/bake/version.hpp"
#include "torvanel/common/utf8.hpp"

namespace torvanel::tools {
namespace {

constexpr const char* kName = "torvanel-tools";
constexpr const char* kDescription =
    "Bake AC procedural scenery to explicit per-LB JSONL placement lists (Phase B.3)";

constexpr const char* kDatDirHelp =
    "Directory containing the three retail base DATs: `client_portal.dat`, `client_cell_1.dat`, "
    "`client_local_English.dat`. MUST be retail-clean — the pre-flight rejects sibling "
    "`custom_textures/` / `iter-*/` / `*.wbproj` and any modder-allocated record IDs";
constexpr const char* kLandblocksHelp =
    "Landblock spec. One of: - hex LB id: `0xA9B4` - inclusive range: `0xA3AE..0xAFBA` "
    "(row-major over 256-cell grid) - file list: `@<path>` reads one hex id per line";
constexpr const char* kRegionDidHelp = "Region DID. Defaults to `0x13000000` (Dereth).";
constexpr const char* kOutHelp =
    "Output directory. Created if missing. Will contain one `<lbHex>.scenery.jsonl` per "
    "landblock plus a `bake-source.sha256` sidecar";
constexpr const char* kThrottleHelp =
    "Per-LB sleep in milliseconds. Default 0 (no throttling). Useful for sharing CPU on long "
    "bakes";
constexpr const char* kJobsHelp =
    "Worker threads that decode, bake, format and hash landblocks while one writer writes "
    "their files in list order. Default: the number of online processors. `1` does every step "
    "on one thread; a throttle above 0 also bakes one landblock at a time. The output is the "
    "same whatever the number";
constexpr const char* kVerboseHelp =
    "Emit progress logs (INFO level) to stderr. Without this flag only WARN + ERROR surface";
constexpr const char* kModeHelp =
    "Bake mode. `ace-compat` (default) replays today's ACE `Scenery.Load` bit-for-bit — "
    "triangle-plane Z + no slope check — for 1:1 client/server agreement with an "
    "ACE-derivative server (Coldeve etc.). `strict` is the renderer-friendly variant: bilinear "
    "Z (matches `torvanel-world`'s player physics) and slope rejection ON. The mode appears in "
    "`bake-source.sha256` so downstream consumers can refuse a mode they don't expect";

// Kept as text because Cli holds option values unconverted; capture_default_str shows these
// defaults in help.
constexpr const char* kDefaultRegionDid = "0x13000000";
constexpr const char* kDefaultMode = "ace-compat";

// "Usage: torvanel-tools --dat-dir PATH --landblocks LB_SPEC --out DIR
// [OPTIONS]": the required options spelled out, the rest summarised.
std::string usage_line(const CLI::App& app) {
  std::string line = fmt::format("Usage: {}", app.get_name());
  // Options are walked in registration order, so the line reads --dat-dir PATH --landblocks
  // LB_SPEC --out DIR.
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_required()) {
      line += fmt::format(" {} {}", option->get_name(), option->get_type_name());
    }
  }
  return line + " [OPTIONS]\n";
}

class UsageFormatter : public CLI::Formatter {
 public:
  // Ignores the name CLI11 passes in, so help shows the same line that errors do.
  std::string make_usage(const CLI::App* app, std::string) const override {
    return usage_line(*app);
  }
};

// Used by app.exit for errors: the message, a blank line, the usage line, then a pointer to
// --help.
std::string failure_message(const CLI::App* app, const CLI::Error& e) {
  return fmt::format("error: {}\n\n{}\nRun with --help for more information.\n", e.what(),
                     usage_line(*app));
}

// CLI11 takes the argument after a value option as its value even when it
// is another option; a value that names one of ours means the value was
// left out ("--out --verbose").
CLI::Validator value_present(const CLI::App& app) {
  return CLI::Validator(
      [&app](std::string& value) -> std::string {
        // Only a value that begins with '-' can be a swallowed option; any other value passes.
        if (!value.starts_with('-')) return {};
        // The part before any '=' is looked up, so a swallowed `--out=x` is caught as well. An
        // unknown word such as `-5` passes as a value.
        if (app.get_option_no_throw(value.substr(0, value.find('='))) == nullptr) return {};
        return fmt::format("value missing (found the option `{}` instead)", value);
      },
      "");
}

CLI::Validator utf8_text() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        return common::is_valid_utf8(value) ? std::string() : "value is not valid UTF-8";
      },
      "");
}

// Decimal digits only, after an optional "+" (no sign, no base prefix, no
// blanks), at most 2^64 - 1.
std::optional<uint64_t> parse_decimal(std::string_view text) {
  // One '+' is removed. from_chars on an unsigned type then rejects '-', blanks and an empty rest,
  // and the end check rejects trailing text. So "+12" gives 12, while "12ms", "+" and values above
  // 2^64 - 1 give nullopt.
  if (text.starts_with('+')) text.remove_prefix(1);
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

uint64_t parse_throttle(const std::string& text) {
  std::optional<uint64_t> ms = parse_decimal(text);
  if (!ms) {
    // Thrown from inside the option callback during parse, so it reaches parse_cli's catch like
    // any other CLI11 error.
    throw CLI::ValidationError(
        "--throttle-ms",
        fmt::format("`{}` is not an unsigned decimal number of milliseconds", text));
  }
  return *ms;
}

uint64_t parse_jobs(const std::string& text) {
  std::optional<uint64_t> jobs = parse_decimal(text);
  // Unlike the throttle, 0 is rejected here.
  if (!jobs || *jobs == 0) {
    throw CLI::ValidationError(
        "--jobs", fmt::format("`{}` is not a positive decimal number of threads", text));
  }
  return *jobs;
}

uint64_t online_processors() {
  // sysconf returns -1 when the count is unavailable; any value of 0 or less falls back to one
  // thread.
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<uint64_t>(n) : 1;
}

}  // namespace

std::variant<Cli, CliExit> parse_cli(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
  Cli cli;
  cli.region_did = kDefaultRegionDid;
  cli.mode = kDefaultMode;
  // Set before parsing, so a --jobs given on the command line overrides it.
  cli.jobs = online_processors();
  // Parsed as strings and copied into the path fields only after parse succeeds.
  std::string dat_dir;
  std::string out_dir;

  CLI::App app(kDescription, kName);
  // CLI11 reports every parse outcome, help and version included, by
  // throwing; nothing of it leaves this function.
  try {
    app.formatter(std::make_shared<UsageFormatter>());
    app.failure_message(failure_message);
    app.set_version_flag("-V,--version", fmt::format("{} {}", kName, bake::kVersion));
    // value_present keeps a reference to `app`, which lives until this function returns, past
    // every parse.
    CLI::Validator value_given = value_present(app);
    CLI::Validator utf8 = utf8_text();

    app.add_option("--dat-dir", dat_dir, kDatDirHelp)
        ->type_name("PATH")
        ->required()
        ->check(value_given);
    app.add_option("--landblocks", cli.landblocks, kLandblocksHelp)
        ->type_name("LB_SPEC")
        ->required()
        ->check(value_given)
        ->check(utf8);
    app.add_option("--region-did", cli.region_did, kRegionDidHelp)
        ->type_name("DID")
        ->capture_default_str()
        ->check(value_given)
        ->check(utf8);
    app.add_option("--out", out_dir, kOutHelp)->type_name("DIR")->required()->check(value_given);
    // The callback runs during parse and stores the converted number in `cli`.
    auto set_throttle = [&cli](const std::string& text) { cli.throttle_ms = parse_throttle(text); };
    app.add_option_function<std::string>("--throttle-ms", set_throttle, kThrottleHelp)
        ->type_name("THROTTLE_MS")
        ->default_str("0")
        ->check(value_given);
    auto set_jobs = [&cli](const std::string& text) { cli.jobs = parse_jobs(text); };
    app.add_option_function<std::string>("--jobs", set_jobs, kJobsHelp)
        ->type_name("N")
        ->check(value_given);
    // The Throw policy rejects --verbose given twice, and disable_flag_override rejects a value
    // such as --verbose=false.
    app.add_flag("--verbose", cli.verbose, kVerboseHelp)
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
        ->disable_flag_override();
    app.add_option("--mode", cli.mode, kModeHelp)
        ->type_name("MODE")
        ->capture_default_str()
        ->check(value_given)
        ->check(utf8);

    app.parse(argc, argv);
  } catch (const CLI::Error& e) {
    // app.exit prints help or version text to `out` and errors to `err` through failure_message,
    // returning 0 for help and version; any other status becomes 2.
    int status = app.exit(e, out, err);
    return CliExit{status == 0 ? 0 : 2};
  }
  cli.dat_dir = dat_dir;
  cli.out = out_dir;
  return cli;
}

}  // namespace torvanel::tools
