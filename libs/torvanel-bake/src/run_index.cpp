/*
 * Collects one SHA-256 per landblock for a run and renders each as a line holding the digest, two
 * spaces and the landblock's placement file name, in the order added.
 */
#include "torvanel/bake/run_index.hpp"

#include <algorithm>

#include "torvanel/bake/landblock_file_name.hpp"
#include "torvanel/bake/text_file.hpp"

namespace torvanel::bake {

void RunIndex::add(uint16_t lb, std::string_view sha256) {
  // recorded_ holds one bit per landblock, so a second add for the same landblock is ignored and
  // the first digest stays.
  if (recorded_.test(lb)) return;
  recorded_.set(lb);
  Entry entry{lb, {}};
  // A digest longer than the entry's array is cut to fit it.
  std::copy_n(sha256.begin(), std::min(sha256.size(), entry.sha256.size()), entry.sha256.begin());
  entries_.push_back(entry);
}

std::string RunIndex::text() const {
  std::string text;
  // 64 digits, two spaces, "0xXXYY.scenery.jsonl" and the line feed.
  text.reserve(entries_.size() * 87);
  for (const Entry& entry : entries_) {
    text.append(entry.sha256.data(), entry.sha256.size());
    text += "  ";
    text += landblock_file_name(entry.lb, LandblockFileKind::Placements);
    text += '\n';
  }
  return text;
}

Result<void> write_run_index(const std::filesystem::path& out, std::string_view text) {
  // An index cut short would list part of the run.
  return write_text_file_or_none(out / kRunIndexName, text);
}

Result<void> remove_run_index(const std::filesystem::path& out) {
  return remove_regular_file(out / kRunIndexName);
}

}  // namespace torvanel::bake
