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

// SHA-256 fetched from the default provider once for the process and never
// freed. EVP_sha256() would have each digest's start look it up again.
const EVP_MD* sha256_algorithm() {
  static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return algorithm;
}

using ContextPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// One SHA-256 computation, fed in pieces. It runs in its thread's one
// context, which each start resets: at most one Digest per thread at a time.
class Digest {
 public:
  static Result<Digest> start() {
    thread_local const ContextPtr context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const EVP_MD* algorithm = sha256_algorithm();
    if (!context || algorithm == nullptr ||
        EVP_DigestInit_ex2(context.get(), algorithm, nullptr) != 1) {
      return std::unexpected(digest_failure());
    }
    return Digest(context.get());
  }

  Result<void> update(const void* data, size_t size) {
    if (EVP_DigestUpdate(context_, data, size) != 1) {
      return std::unexpected(digest_failure());
    }
    return {};
  }

  // The digest as lower-case hex; the object is spent.
  Result<std::string> finish() {
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int sum_size = 0;
    if (EVP_DigestFinal_ex(context_, sum, &sum_size) != 1) {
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
  explicit Digest(EVP_MD_CTX* context) : context_(context) {}

  EVP_MD_CTX* context_;  // the thread's
};

}  // namespace

Result<std::string> sha256_hex(std::string_view bytes) {
  TV_TRY(Digest digest, Digest::start());
  TV_CHECK(digest.update(bytes.data(), bytes.size()));
  return digest.finish();
}

Result<std::string> sha256_file(const std::filesystem::path& path, std::stop_token stop) {
  TV_TRY_CONTEXT(common::UniqueFd fd, common::open_for_input(path),
                 fmt::format("open for hash {}", common::path_text(path)));
  TV_TRY(Digest digest, Digest::start());
  // The one buffer every chunk of the file passes through; a chunk that
  // comes back short is the last.
  std::vector<uint8_t> chunk(kHashChunk);
  for (uint64_t offset = 0;; offset += chunk.size()) {
    if (stop.stop_requested()) {
      return std::unexpected(
          Error::msg(fmt::format("hash of {} stopped", common::path_text(path))));
    }
    TV_TRY(size_t n, common::read_at(fd.get(), offset, chunk));
    TV_CHECK(digest.update(chunk.data(), n));
    if (n < chunk.size()) break;
  }
  return digest.finish();
}

}  // namespace torvanel::bake
