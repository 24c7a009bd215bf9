/*
 * Formats a bake's progress text and draws it on a StatusLine at most once every 100 ms.
 * format_progress derives the rate and time left from the count done and the elapsed time.
 * ProgressBar keeps the start and last-draw times. finish clears the line and drops the pointer,
 * so later updates and the destructor do nothing.
 */
#include "progress_bar.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace torvanel::tools {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kRedrawEvery{100};

// The longest time left the bar shows: 999 hours and a bit.
constexpr double kMostSecondsLeft = 3'600'000;

// m:ss below an hour, h:mm:ss from there on.
std::string clock_text(uint64_t seconds) {
  // For example, 65 seconds shows "1:05" and 3725 seconds shows "1:02:05".
  if (seconds < 3600) return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
  return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

}  // namespace

std::string format_progress(uint64_t done, uint64_t total, std::chrono::nanoseconds elapsed) {
  const std::string elapsed_text = clock_text(
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()));
  const double seconds = std::chrono::duration<double>(elapsed).count();
  // With nothing done or no time passed, a rate would divide by zero, so dashes are shown instead.
  if (done == 0 || seconds <= 0) {
    return fmt::format("{}/{} LBs  - LB/s  {} elapsed  - left", done, total, elapsed_text);
  }
  const double rate = static_cast<double>(done) / seconds;
  // A done count past total gives 0 left, not a wrapped unsigned difference.
  const double rest = total > done ? static_cast<double>(total - done) : 0;
  // Whole seconds, rounded; a crawl shows no more than this.
  const double left = std::min(rest / rate + 0.5, kMostSecondsLeft);
  const std::string rate_text =
      rate < 10 ? fmt::format("{:.1f}", rate) : fmt::format("{:.0f}", rate);
  return fmt::format("{}/{} LBs  {} LB/s  {} elapsed  {} left", done, total, rate_text,
                     elapsed_text, clock_text(static_cast<uint64_t>(left)));
}

ProgressBar::ProgressBar(StatusLine* line, uint64_t total)
    : line_(line), total_(total), start_(Clock::now()), last_draw_(start_) {
  // last_draw_ starts at start_, so updates in the first 100 ms are not drawn over this one.
  show(0, start_);
}

void ProgressBar::update(uint64_t done) {
  if (line_ == nullptr) return;
  const Clock::time_point now = Clock::now();
  if (now - last_draw_ >= kRedrawEvery) show(done, now);
}

void ProgressBar::finish() {
  if (line_ != nullptr) line_->clear();
  // Dropping the pointer makes a second finish, such as the destructor's, a no-op.
  line_ = nullptr;
}

void ProgressBar::show(uint64_t done, Clock::time_point now) {
  if (line_ == nullptr) return;
  line_->show(format_progress(done, total_, now - start_));
  last_draw_ = now;
}

}  // namespace torvanel::tools
