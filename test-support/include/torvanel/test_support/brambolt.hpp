#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "torvanel/test_support/process.hpp"

namespace torvanel::test_support {

// A run of the brambolt executable with `args`; the caller's own log filter
// is removed from the environment. Adjust the ProcessSpec, then run_brambolt it.
ProcessSpec brambolt_spec(std::vector<std::string> args);

// run_checked of the ProcessSpec.
ProcessResult run_brambolt(const ProcessSpec& spec);
ProcessResult run_brambolt(std::vector<std::string> args);

// Standard error with the time of every log line replaced by "<time>":
// "[2025-01-31T12:00:00Z WARN  brambolt] x" becomes "[<time> WARN  brambolt] x".
// A line whose time is malformed is left as it is.
std::string mask_log_times(std::string_view err);

// Every regular file of `dir` (not recursive, links not followed) by name,
// with its contents.
std::map<std::string, std::string> read_dir_files(const std::filesystem::path& dir);

// The sidecars among `files` (as read_dir_files gives them) that do not
// vouch for their landblock file: the file is missing, or the sidecar is not
// its SHA-256 in lower-case hex and "\n". Empty when every file with a
// sidecar matches it.
std::vector<std::string> unmatched_sidecars(const std::map<std::string, std::string>& files);

// What a run cut short by a failed write left in its --out (`files`, as
// read_dir_files gives them), the run having baked `landblocks` in this
// order: the position in the list of the landblock being written when it
// failed (the list's size when only the manifest failed), or what does not
// fit. Every landblock before it has its two files as `fresh` (a clean
// bake's files) has them; that landblock has no sidecar and what was
// written of its file (a prefix of the fresh one: all of it when its
// sidecar failed); every landblock after it has its files as `before` has
// them (what stood there before the run: nothing in an empty directory).
// There is no manifest and no other file.
std::expected<size_t, std::string> cut_short_at(const std::map<std::string, std::string>& files,
                                                std::span<const uint16_t> landblocks,
                                                const std::map<std::string, std::string>& fresh,
                                                const std::map<std::string, std::string>& before);

// The contents of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace torvanel::test_support
