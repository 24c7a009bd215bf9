#include "torvanel/bake/sha256.hpp"

#include <gtest/gtest.h>

#include <string>

#include "torvanel/test_support/temp_dir.hpp"

namespace torvanel::bake {
namespace {

using test_support::TempDir;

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

}  // namespace
}  // namespace torvanel::bake
