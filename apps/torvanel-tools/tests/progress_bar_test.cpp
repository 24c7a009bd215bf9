/*
 * Checks the progress text built from a count, a total and the elapsed time, and the bytes that
 * StatusLine writes to a stream that is no terminal. The fixture writes into an in-memory stream,
 * and each call to taken() returns only what was written since the last one. A line is drawn as a
 * carriage return, the text, then the erase-to-end-of-line sequence; suspend erases it, resume
 * draws it again, and clear erases it so that it does not come back.
 */
#include "progress_bar.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "status_line.hpp"

namespace torvanel::tools {
namespace {

using namespace std::chrono_literals;

TEST(ProgressText, CountsRateElapsedAndTimeLeft) {
  struct Case {
    uint64_t done;
    uint64_t total;
    std::chrono::nanoseconds elapsed;
    std::string text;
  };
  // The rate is done over elapsed seconds, so 12345 in 5.864 s gives 2105. The time left is the
  // remaining count over that rate, rounded to the nearest second: 37 / 2.0 = 18.5 gives 0:19, and
  // 52680 / 2105.2 ≈ 25.02 gives 0:25. The elapsed time is cut to whole seconds, so 1.5 s shows as
  // 0:01. With nothing done, the rate and the time left print as "-".
  const Case cases[] = {
      {0, 65025, 0s, "0/65025 LBs  - LB/s  0:00 elapsed  - left"},
      {0, 10, 3s, "0/10 LBs  - LB/s  0:03 elapsed  - left"},
      {12345, 65025, 5864ms, "12345/65025 LBs  2105 LB/s  0:05 elapsed  0:25 left"},
      {3, 40, 1500ms, "3/40 LBs  2.0 LB/s  0:01 elapsed  0:19 left"},  // 18.5 s rounds up
      {100, 100, 61s, "100/100 LBs  1.6 LB/s  1:01 elapsed  0:00 left"},
      {1, 3, 3725s, "1/3 LBs  0.0 LB/s  1:02:05 elapsed  2:04:10 left"},
      // A crawl: the time left stops at 1000 hours.
      {1, 1'000'000'000, 10s, "1/1000000000 LBs  0.1 LB/s  0:10 elapsed  1000:00:00 left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_progress(c.done, c.total, c.elapsed), c.text) << c.text;
  }
}

// A status line on a stream that is no terminal: 80 columns.
class StatusLineBytes : public ::testing::Test {
 protected:
  // The stream is closed before the buffer is freed, because open_memstream leaves the buffer to
  // the caller and fclose may still write to it.
  ~StatusLineBytes() override {
    std::fclose(stream);
    std::free(buffer);
  }
  // The stream is flushed so that buffer and size are current. It is then rewound and size is
  // zeroed so that the next check sees only new bytes.
  std::string taken() {
    std::fflush(stream);
    std::string bytes(buffer, size);
    std::rewind(stream);
    size = 0;
    return bytes;
  }

  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  StatusLine line{stream};
};

TEST_F(StatusLineBytes, DrawsInPlaceAndGivesWayToOtherOutput) {
  line.suspend();  // nothing shown, nothing to erase
  line.resume();
  EXPECT_EQ(taken(), "");

  line.show("3/9 LBs");
  // Each show starts again from the first column and erases whatever an earlier, longer text left.
  EXPECT_EQ(taken(), "\r3/9 LBs\x1b[K");
  line.show("4/9 LBs");
  EXPECT_EQ(taken(), "\r4/9 LBs\x1b[K");
  line.suspend();
  // Suspending writes only the erase, so other output can use the line; resume draws the last text
  // again.
  EXPECT_EQ(taken(), "\r\x1b[K");
  line.resume();
  EXPECT_EQ(taken(), "\r4/9 LBs\x1b[K");

  line.clear();
  EXPECT_EQ(taken(), "\r\x1b[K");
  line.suspend();  // cleared: nothing comes back
  line.resume();
  line.clear();
  EXPECT_EQ(taken(), "");
}

TEST_F(StatusLineBytes, TextIsCutShortOfTheLastColumn) {
  const std::string wide(200, 'x');
  line.show(wide);
  // On 80 columns the text stops at 79 characters, so the cursor never lands in the last column; a
  // text of exactly 79 characters passes unchanged.
  EXPECT_EQ(taken(), "\r" + std::string(79, 'x') + "\x1b[K");
  line.show(std::string(79, 'y'));
  EXPECT_EQ(taken(), "\r" + std::string(79, 'y') + "\x1b[K");
}

}  // namespace
}  // namespace torvanel::tools
