/*
 * Creates a uniquely named directory under the system temporary directory with mkdtemp, writes
 * files into it, and removes it with all its contents on destruction, ignoring any error.
 */
#include "torvanel/test_support/temp_dir.hpp"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace torvanel::test_support {

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in the buffer itself, so `pattern` then holds the path
  // of the directory it created.
  std::string pattern = (std::filesystem::temp_directory_path() / "brambolt-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write_file(std::string_view name, std::string_view contents) const {
  std::filesystem::path file = path_ / name;
  std::ofstream stream(file, std::ios::binary);
  stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // A stream that failed to open stays failed through write and flush, so this check also catches
  // files that cannot be created.
  if (!stream.flush()) throw std::runtime_error("cannot write " + file.string());
  return file;
}

}  // namespace torvanel::test_support
