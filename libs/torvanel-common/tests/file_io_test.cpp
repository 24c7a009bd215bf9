/*
 * Tests the file I/O helpers against a real temporary directory: retrying on EINTR, positional
 * reads, whole-file reads, opening for output, removing regular files, writing, descriptor
 * ownership and path display. The FileIo fixture makes a fresh directory with mkdtemp in SetUp and
 * removes it in TearDown. Its file() helper writes a file there and contents() reads one back.
 * Failing calls are checked for the OS error code or message they carry.
 */
#include "torvanel/common/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace torvanel::common {
namespace {

namespace fs = std::filesystem;

// The span views the string's own storage, so read_at writes straight into the string; the string
// must outlive the span and keep its size.
std::span<uint8_t> bytes_of(std::string& text) {
  return {reinterpret_cast<uint8_t*>(text.data()), text.size()};
}

// A fresh directory for each test, removed with its contents afterwards.
class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the path of the
    // directory it created.
    std::string pattern = (fs::temp_directory_path() / "file-io-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path file(const std::string& name, const std::string& contents) const {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << contents;
    return dir_ / name;
  }
  std::string contents(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

TEST(RetryOnEintr, RepeatsOnlyInterruptedCalls) {
  int calls = 0;
  // The first two calls fail with EINTR and the third returns 7, so the expected result is 7 after
  // exactly 3 calls.
  auto interrupted_twice = [&] {
    ++calls;
    if (calls <= 2) {
      errno = EINTR;
      return -1;
    }
    return 7;
  };
  EXPECT_EQ(retry_on_eintr(interrupted_twice), 7);
  EXPECT_EQ(calls, 3);

  calls = 0;
  // A failure other than EINTR must come back after one call, with errno still EBADF.
  auto fails = [&] {
    ++calls;
    errno = EBADF;
    return -1;
  };
  EXPECT_EQ(retry_on_eintr(fails), -1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(errno, EBADF);
}

TEST_F(FileIo, ReadAtFillsFromTheOffsetAndStopsAtTheEnd) {
  std::string text(200000, '\0');
  // Each byte depends on its position (i * 7 truncated to a char), so data read from the wrong
  // offset differs from the expected text.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
  auto fd = open_for_input(file("data", text));
  ASSERT_TRUE(fd.has_value()) << fd.error().text();

  struct Case {
    uint64_t offset;
    size_t size;
    size_t got;
  };
  // For example, {199990, 64, 10}: only 10 bytes lie before the end at 200000, so the read stops
  // short; offsets at or past the end, and a size of 0, read nothing.
  const Case cases[] = {
      {0, 10, 10}, {5, 100000, 100000}, {199990, 10, 10}, {199990, 64, 10}, {200000, 8, 0},
      {300000, 8, 0}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    std::string out(c.size, 'x');
    auto got = read_at(fd->get(), c.offset, bytes_of(out));
    ASSERT_TRUE(got.has_value()) << c.offset;
    EXPECT_EQ(*got, c.got) << c.offset << "+" << c.size;
    // std::min keeps the substr start within text, since substr throws for a position past the
    // size, as with offset 300000.
    EXPECT_EQ(out.substr(0, c.got), text.substr(std::min<size_t>(c.offset, text.size()), c.got));
    EXPECT_EQ(out.substr(c.got), std::string(c.size - c.got, 'x')) << "nothing past the end";
  }

  std::string out(4, '\0');
  // Opening a directory for input succeeds; only the read fails, with EISDIR.
  auto directory = open_for_input(dir_);
  ASSERT_TRUE(directory.has_value());
  auto failed = read_at(directory->get(), 0, bytes_of(out));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().os_code(), EISDIR);
}

TEST_F(FileIo, ReadFileReadsPipesToTheirEnd) {
  std::string text(150000, 'p');  // more than one read and more than a pipe holds
  text[0] = 'a';
  text.back() = 'z';
  EXPECT_EQ(read_file(file("plain", text)), text);
  EXPECT_EQ(read_file(file("empty", "")), "");

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  UniqueFd read_end(fds[0]);
  const std::string small = "0xA9B4\n0xA9B5\n";
  {
    // The write end closes when this block ends, so reading the pipe meets its end after the small
    // text.
    UniqueFd write_end(fds[1]);
    ASSERT_TRUE(write_all(write_end.get(), small).has_value());
  }
  EXPECT_EQ(read_file("/proc/self/fd/" + std::to_string(read_end.get())), small);

  auto missing = read_file(dir_ / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text(), "No such file or directory");
}

TEST_F(FileIo, OpenForOutputTruncatesButRefusesSymbolicLinks) {
  const fs::path existing = file("existing", std::string(10000, 'x'));
  {
    // Writing 3 bytes over the 10000-byte file must leave only "new", which shows the file was
    // truncated when opened.
    auto fd = open_for_output(existing);
    ASSERT_TRUE(fd.has_value());
    ASSERT_TRUE(write_all(fd->get(), "new").has_value());
  }
  EXPECT_EQ(contents(existing), "new");

  // The expected permissions below hold only under this mask, so it is fixed here and restored
  // afterwards.
  const mode_t old_mask = ::umask(022);
  {
    auto fd = open_for_output(dir_ / "private", 0600);
    ASSERT_TRUE(fd.has_value());
    auto shared = open_for_output(dir_ / "shared");
    ASSERT_TRUE(shared.has_value());
  }
  ::umask(old_mask);
  EXPECT_EQ(fs::status(dir_ / "private").permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(dir_ / "shared").permissions(), fs::perms(0644));

  // Whether the link's target exists or not, opening through the link must fail with ELOOP,
  // creating nothing and leaving an existing target unchanged.
  for (bool dangling : {false, true}) {
    const fs::path victim = dir_ / (dangling ? "absent" : "victim");
    if (!dangling) file("victim", "precious");
    const fs::path link = dir_ / (dangling ? "dangling-link" : "link");
    fs::create_symlink(victim, link);
    auto fd = open_for_output(link);
    ASSERT_FALSE(fd.has_value());
    EXPECT_EQ(fd.error().os_code(), ELOOP);
    EXPECT_EQ(fs::exists(victim), !dangling);
    if (!dangling) {
      EXPECT_EQ(contents(victim), "precious");
    }
  }
}

TEST_F(FileIo, RemoveRegularFileAtTakesOnlyRegularFilesAndFollowsNoLink) {
  auto dir = open_directory(dir_);
  ASSERT_TRUE(dir.has_value());
  const fs::path victim = file("victim", "precious");
  fs::create_symlink(victim, dir_ / "link");
  fs::create_directory(dir_ / "subdir");
  file("by-handle", "stale");
  file("by-path", "stale");

  EXPECT_TRUE(remove_regular_file_at(dir->get(), "by-handle").has_value());
  // AT_FDCWD with an absolute path removes the file without a directory handle.
  EXPECT_TRUE(remove_regular_file_at(AT_FDCWD, (dir_ / "by-path").c_str()).has_value());
  // Not there, not a regular file, not a directory one can look into: nothing
  // to remove, and no failure.
  for (const char* name : {"by-handle", "absent", "link", "subdir", "victim/inside"}) {
    // "by-handle" is already gone; "victim/inside" looks into a regular file. Each case must still
    // report success.
    EXPECT_TRUE(remove_regular_file_at(dir->get(), name).has_value()) << name;
  }

  EXPECT_FALSE(fs::exists(dir_ / "by-handle"));
  EXPECT_FALSE(fs::exists(dir_ / "by-path"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_TRUE(fs::is_directory(dir_ / "subdir"));
  EXPECT_EQ(contents(victim), "precious");
}

TEST_F(FileIo, WriteAllWritesEverythingAndReportsFailures) {
  std::string big(300000, '\0');
  // A pattern repeating every 251 bytes, so data written at the wrong place would not match.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  const fs::path path = dir_ / "big";
  {
    auto fd = open_for_output(path);
    ASSERT_TRUE(fd.has_value());
    ASSERT_TRUE(write_all(fd->get(), big).has_value());
    const std::vector<uint8_t> tail{1, 2, 3};
    ASSERT_TRUE(write_all(fd->get(), tail).has_value());
  }
  EXPECT_EQ(contents(path), big + "\x01\x02\x03");

  auto input = open_for_input(path);
  ASSERT_TRUE(input.has_value());
  // A descriptor opened for input cannot be written, so write_all reports EBADF.
  auto refused = write_all(input->get(), "x");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().os_code(), EBADF);
}

TEST(UniqueFd, CloseReportsFailureAndOwnsNothingAfterwards) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  UniqueFd a(fds[0]), b(fds[1]);
  EXPECT_TRUE(a.close().has_value());
  EXPECT_FALSE(a.valid());
  EXPECT_TRUE(a.close().has_value()) << "closing nothing succeeds";

  // A descriptor closed behind its owner's back fails to close again.
  ASSERT_EQ(::close(fds[1]), 0);
  auto closed = b.close();
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ(closed.error().os_code(), EBADF);
  EXPECT_FALSE(b.valid());

  UniqueFd moved_from(::dup(STDERR_FILENO));
  // Moving hands the duplicated descriptor to moved_to and leaves moved_from owning nothing.
  UniqueFd moved_to = std::move(moved_from);
  EXPECT_FALSE(moved_from.valid());
  EXPECT_TRUE(moved_to.valid());
}

TEST(PathText, ShowsBytesThatAreNotUtf8AsReplacementCharacters) {
  EXPECT_EQ(path_text("/data/ac/client_portal.dat"), "/data/ac/client_portal.dat");
  // The lone byte \xE9 is followed by '/', not by a continuation byte, so it becomes one
  // replacement character, while the two-byte sequence \xC3\xA9 is kept as it is.
  EXPECT_EQ(path_text("/data/\xC3\xA9t\xE9/x"), "/data/\xC3\xA9t\uFFFD/x");
}

}  // namespace
}  // namespace torvanel::common
