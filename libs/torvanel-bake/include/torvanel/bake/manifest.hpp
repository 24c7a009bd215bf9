#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "torvanel/bake/archive_set.hpp"
#include "torvanel/bake/error.hpp"
#include "torvanel/bake/version.hpp"
#include "torvanel/brambolt/bake_mode.hpp"

// The run manifest: what an output directory was baked from.

namespace torvanel::bake {

// The manifest's file name inside the output directory.
inline constexpr std::string_view kManifestName = "bake-source.sha256";

// The versions the manifest records: the bake engine's and the tool's.
inline constexpr std::string_view kEngineVersion = "torvanel-brambolt/" TORVANEL_VERSION;
inline constexpr std::string_view kCliVersion = "brambolt-cli/" TORVANEL_VERSION;

// The keys of the manifest's lines, in order: the three archive file names,
// then these.
inline constexpr std::array<std::string_view, 7> kManifestKeys{
    kPortalFile, kCellFile, kLocalFile, "bake-tool-version", "region-did", "bake-mode",
    "landblocks",
};

// The value of the "bake-tool-version" line: "{engine} + {cli}".
std::string tool_versions();

// The run manifest: seven "key\tvalue\n" lines naming the three archive
// hashes, the tool versions, the Region id, the bake mode and the counts.
std::string format_manifest(std::string_view portal_hash, std::string_view cell_hash,
                            std::string_view local_hash, uint32_t region_id, uint64_t baked,
                            uint64_t skipped, brambolt::BakeMode mode);

// Creates or truncates out/bake-source.sha256 and writes `text` to it.
// Fails with "write {path}" and the system error; a manifest written in part
// is removed then, as remove_manifest does.
Result<void> write_manifest(const std::filesystem::path& out, std::string_view text);

// Removes out/bake-source.sha256 when it is a regular file, so that a run
// cut short leaves no manifest vouching for files it did not write. Anything
// else under that name (a directory, a symbolic link) is left alone and not
// followed. Fails with "remove {path}" and the system error.
Result<void> remove_manifest(const std::filesystem::path& out);

}  // namespace torvanel::bake
