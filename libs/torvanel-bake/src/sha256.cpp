#include "torvanel/bake/sha256.hpp"

#include <memory>
#include <vector>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "torvanel/common/file_io.hpp"

namespace torvanel::bake {
namespace {

constexpr size_t kHashChunk = 64 * 1024;

Error digest_failure() { return Error::msg("SHA-256 digest failed"); }

// One SHA-256 computation, fed in pieces.
class Digest {
 public:
  static Result<Digest> start() {
    Digest digest;
    if (!digest.context_ || EVP_DigestInit_ex(digest.context_.get(), EVP_sha256(), nullptr) != 1) {
      return std::unexpected(digest_failure());
    }
    return digest;
  }

  Result<void> update(const void* data, size_t size) {
    if (EVP_DigestUpdate(context_.get(), data, size) != 1) {
      return std::unexpected(digest_failure());
    }
    return {};
  }

  // The digest as lower-case hex; the object is spent.
  Result<std::string> finish() {
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int sum_size = 0;
    if (EVP_DigestFinal_ex(context_.get(), sum, &sum_size) != 1) {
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

 private:
  Digest() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {}

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
};

}  // namespace

Result<std::string> sha256_hex(std::string_view bytes) {
  TV_TRY(Digest digest, Digest::start());
  TV_CHECK(digest.update(bytes.data(), bytes.size()));
  return digest.finish();
}

Result<std::string> sha256_file(const std::filesystem::path& path) {
  TV_TRY_CONTEXT(common::UniqueFd fd, common::open_for_input(path),
                 fmt::format("open for hash {}", common::path_text(path)));
  TV_TRY(Digest digest, Digest::start());
  // The one buffer every chunk of the file passes through; a chunk that
  // comes back short is the last.
  std::vector<uint8_t> chunk(kHashChunk);
  for (uint64_t offset = 0;; offset += chunk.size()) {
    TV_TRY(size_t n, common::read_at(fd.get(), offset, chunk));
    TV_CHECK(digest.update(chunk.data(), n));
    if (n < chunk.size()) break;
  }
  return digest.finish();
}

}  // namespace torvanel::bake
