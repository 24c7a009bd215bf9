#include "torvanel/bake/sha256.hpp"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "torvanel/test_support/temp_dir.hpp"

namespace torvanel::bake {
namespace {

using test_support::TempDir;

struct Known {
  std::string bytes;
  std::string hash;
};

const std::vector<Known>& known_digests() {
  static const std::vector<Known> known = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  return known;
}

// Every digest on a thread starts from nothing, whatever the one before it
// hashed or where it stopped, and threads hash side by side.
TEST(Sha256Hex, EachDigestStartsAfreshOnEveryThread) {
  TempDir tmp;
  auto hash_all_twice = [&](std::vector<std::string>& failures) {
    for (int round = 0; round < 2; ++round) {
      for (const Known& k : known_digests()) {
        auto hash = sha256_hex(k.bytes);
        if (!hash || *hash != k.hash) failures.push_back(std::to_string(k.bytes.size()) + " bytes");
        // A digest given up after its start: the directory does not read.
        if (sha256_file(tmp.path())) failures.push_back("a directory hashed");
      }
    }
  };
  std::vector<std::string> here;
  hash_all_twice(here);
  EXPECT_EQ(here, std::vector<std::string>{});
  std::vector<std::vector<std::string>> failures(4);
  {
    std::vector<std::jthread> threads;
    for (auto& f : failures) threads.emplace_back(hash_all_twice, std::ref(f));
  }
  for (const auto& f : failures) EXPECT_EQ(f, std::vector<std::string>{});
}

TEST(Sha256File, HashesWholeFilesInLowerCaseHex) {
  TempDir tmp;
  struct Case {
    std::string contents;
    std::string hash;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // Many 64 KiB reads and a short last one.
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    auto hash = sha256_file(tmp.write_file("file", c.contents));
    ASSERT_TRUE(hash.has_value()) << hash.error().report();
    EXPECT_EQ(*hash, c.hash) << c.contents.size() << " bytes";
  }
}

TEST(Sha256File, ReportsFilesThatCannotBeOpenedOrRead) {
  TempDir tmp;
  auto missing = sha256_file(tmp.path() / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().report(), "Error: open for hash " + (tmp.path() / "missing").string() +
                                          "\n\nCaused by:\n    No such file or directory\n");
  // A directory opens but cannot be read: the bare system error.
  auto directory = sha256_file(tmp.path());
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error().report(), "Error: Is a directory\n");
}

// A hash that is no longer wanted stops before its next read, with an
// error that names the file; one that may go on is whole.
TEST(Sha256File, StopsBeforeTheNextReadWhenAsked) {
  TempDir tmp;
  const auto path = tmp.write_file("file", std::string(1000000, 'a'));
  std::stop_source source;
  auto whole = sha256_file(path, source.get_token());
  ASSERT_TRUE(whole.has_value()) << whole.error().report();
  EXPECT_EQ(*whole, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  source.request_stop();
  auto stopped = sha256_file(path, source.get_token());
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().report(), "Error: hash of " + path.string() + " stopped\n");
}

}  // namespace
}  // namespace torvanel::bake
