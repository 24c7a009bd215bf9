#include "torvanel/bake/sha256.hpp"

#include <memory>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "torvanel/common/file_io.hpp"

namespace torvanel::bake {
namespace {

constexpr size_t kHashChunk = 64 * 1024;

Error digest_failure() { return Error::msg("SHA-256 digest failed"); }

}  // namespace

Result<std::string> sha256_file(const std::filesystem::path& path) {
  TV_TRY_CONTEXT(common::UniqueFd fd, common::open_for_input(path),
                 fmt::format("open for hash {}", common::path_text(path)));

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) {
    return std::unexpected(digest_failure());
  }
  // The one buffer every chunk of the file passes through; a chunk that
  // comes back short is the last.
  std::vector<uint8_t> chunk(kHashChunk);
  for (uint64_t offset = 0;; offset += chunk.size()) {
    TV_TRY(size_t n, common::read_at(fd.get(), offset, chunk));
    if (EVP_DigestUpdate(digest.get(), chunk.data(), n) != 1) {
      return std::unexpected(digest_failure());
    }
    if (n < chunk.size()) break;
  }
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int sum_size = 0;
  if (EVP_DigestFinal_ex(digest.get(), sum, &sum_size) != 1) {
    return std::unexpected(digest_failure());
  }

  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * sum_size);
  for (unsigned int i = 0; i < sum_size; ++i) {
    hex += kHexDigits[sum[i] >> 4];
    hex += kHexDigits[sum[i] & 0x0F];
  }
  return hex;
}

}  // namespace torvanel::bake
