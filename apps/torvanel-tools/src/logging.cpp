/*
 * Builds the tool's default spdlog logger, which writes to standard error. setup_logging makes a
 * colour stderr sink and gives it a LogLineFormatter, which prints a fixed UTC line and marks only
 * the level label for colour. When a status line is given, setup_logging wraps the sink in a
 * StatusLineSink, so the status line is erased before each record and drawn again after it. The
 * logger's level comes from filter_level_for on SPDLOG_LEVEL, falling back to the program's
 * default when no entry names the target.
 */
#include "logging.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/spdlog.h>

namespace torvanel::tools {
namespace {

constexpr std::string_view kFilterBlanks = " \n\r\t";

// Strips the blank characters from both ends, so " info\n" becomes "info"; an empty or all-blank
// text gives an empty view.
std::string_view trim_blanks(std::string_view text) {
  size_t first = text.find_first_not_of(kFilterBlanks);
  // Without this return, last would also be npos and the substr length arithmetic would wrap.
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kFilterBlanks);
  return text.substr(first, last - first + 1);
}

std::string_view level_label(spdlog::level::level_enum level) {
  // err and critical share "ERROR" so that every label fits the five columns the formatter pads
  // to; off and anything else print "OFF".
  switch (level) {
    case spdlog::level::trace: return "TRACE";
    case spdlog::level::debug: return "DEBUG";
    case spdlog::level::info: return "INFO";
    case spdlog::level::warn: return "WARN";
    case spdlog::level::err:
    case spdlog::level::critical: return "ERROR";
    default: return "OFF";
  }
}

bool colour_wanted() {
  const char* no_color = std::getenv("NO_COLOR");
  // An isatty result of 1 means a terminal; NO_COLOR set to an empty string counts as unset.
  return ::isatty(STDERR_FILENO) == 1 && (no_color == nullptr || *no_color == '\0');
}

// A sink that writes through another one with the status line out of the
// way: erased before each line, drawn again after it.
class StatusLineSink final : public spdlog::sinks::sink {
 public:
  StatusLineSink(std::shared_ptr<spdlog::sinks::sink> inner, std::shared_ptr<StatusLine> line)
      : inner_(std::move(inner)), line_(std::move(line)) {}

  void log(const spdlog::details::log_msg& msg) override {
    // Suspending first means the inner sink writes onto a cleared row; resuming afterwards redraws
    // the status line below the new record.
    line_->suspend();
    inner_->log(msg);
    line_->resume();
  }
  void flush() override { inner_->flush(); }
  void set_pattern(const std::string& pattern) override { inner_->set_pattern(pattern); }
  void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override {
    inner_->set_formatter(std::move(formatter));
  }

 private:
  std::shared_ptr<spdlog::sinks::sink> inner_;
  std::shared_ptr<StatusLine> line_;
};

}  // namespace

std::optional<spdlog::level::level_enum> filter_level_for(std::string_view filter,
                                                          std::string_view target) {
  std::optional<std::string_view> named;
  while (!filter.empty()) {
    size_t comma = filter.find(',');
    std::string_view entry = filter.substr(0, comma);
    // Drops the entry and its comma; the last entry has no comma, so the whole rest goes and the
    // loop ends. For "debug,brambolt=off", "debug" is skipped as a global level and "brambolt=off"
    // is matched.
    filter.remove_prefix(comma == std::string_view::npos ? filter.size() : comma + 1);
    size_t equals = entry.find('=');
    if (equals == std::string_view::npos) continue;  // a global level
    // Later matches overwrite earlier ones, so for "brambolt=info,brambolt=warn" the result is
    // warn.
    if (trim_blanks(entry.substr(0, equals)) == target) {
      named = trim_blanks(entry.substr(equals + 1));
    }
  }
  if (!named) return std::nullopt;
  std::string name(*named);
  // ASCII lower-casing lets "WARN" or "Debug" match spdlog's lower-case level names.
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  spdlog::level::level_enum level = spdlog::level::from_str(name);
  // from_str answers off for a name it does not know, so off is kept only when it was spelled
  // "off"; "bogus" gives nothing and the caller's default applies.
  if (level == spdlog::level::off && name != "off") return std::nullopt;
  return level;
}

void LogLineFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(msg.time);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  // tm_year counts from 1900 and tm_mon from 0, hence the corrections.
  fmt::format_to(std::back_inserter(dest), "[{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z ",
                 utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                 utc.tm_sec);
  std::string_view label = level_label(msg.level);
  // The ansicolor sink colours only the bytes between color_range_start and color_range_end, here
  // just the label.
  msg.color_range_start = dest.size();
  dest.append(label.data(), label.data() + label.size());
  msg.color_range_end = dest.size();
  // Pads the label with spaces to five columns, so "INFO" gets one extra space and "ERROR" none.
  // It then writes a space, the logger name and "] ".
  fmt::format_to(std::back_inserter(dest), "{:<{}} {}] ", "", 5 - label.size(),
                 std::string_view(msg.logger_name.data(), msg.logger_name.size()));
  dest.append(msg.payload.data(), msg.payload.data() + msg.payload.size());
  dest.push_back('\n');
}

std::unique_ptr<spdlog::formatter> LogLineFormatter::clone() const {
  // The formatter holds no state, so a fresh instance is a full copy.
  return std::make_unique<LogLineFormatter>();
}

void setup_logging(bool verbose, std::shared_ptr<StatusLine> status_line) {
  using spdlog::color_mode;
  std::shared_ptr<spdlog::sinks::sink> sink =
      std::make_shared<spdlog::sinks::ansicolor_stderr_sink_st>(
          colour_wanted() ? color_mode::always : color_mode::never);
  sink->set_formatter(std::make_unique<LogLineFormatter>());
  if (status_line) sink = std::make_shared<StatusLineSink>(std::move(sink), std::move(status_line));
  auto logger = std::make_shared<spdlog::logger>(std::string(kLogTarget), std::move(sink));

  const char* filter = std::getenv("SPDLOG_LEVEL");
  auto program_default = verbose ? spdlog::level::info : spdlog::level::warn;
  // An unset variable becomes an empty filter, which names no level. A bare "debug" is ignored
  // too, so without --verbose the level stays warn.
  logger->set_level(filter_level_for(filter ? filter : "", kLogTarget).value_or(program_default));
  spdlog::set_default_logger(std::move(logger));
}

}  // namespace torvanel::tools
