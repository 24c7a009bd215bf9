#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "status_line.hpp"

namespace torvanel::tools {

// The bake's progress as a status line:
//   "12345/65025 LBs  2105 LB/s  0:05 elapsed  0:25 left"
// The rate has one decimal below 10 LB/s; rate and time left are "-" while
// no landblock is done. Times are m:ss, h:mm:ss from an hour on.
std::string format_progress(uint64_t done, uint64_t total, std::chrono::nanoseconds elapsed);

// Shows the progress of a bake on a status line, at most ten times a
// second; does nothing without one.
class ProgressBar {
 public:
  // Shows 0 of `total` at once; `line` may be null.
  ProgressBar(StatusLine* line, uint64_t total);
  ~ProgressBar() { finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // `done` landblocks are finished: shown when the last draw is at least
  // 100 ms old.
  void update(uint64_t done);
  // Erases the bar for good.
  void finish();

 private:
  void show(uint64_t done, std::chrono::steady_clock::time_point now);

  StatusLine* line_;
  uint64_t total_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
};

}  // namespace torvanel::tools
