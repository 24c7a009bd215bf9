// On a terminal, a bake shows its progress on a status line that log lines
// pass above and that is gone once the run ends; elsewhere, and on a dumb
// terminal, standard error is as it always was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "torvanel/test_support/bake_fixture.hpp"
#include "torvanel/test_support/terminal.hpp"

namespace torvanel::tools {
namespace {

using test_support::mask_log_times;
using test_support::ProcessResult;

constexpr std::string_view kEraseToEnd = "\x1b[K";

// What a terminal shows after `bytes`, line by line ("\n" ending a line as
// it does on a terminal that turns it into "\r\n"), with colour escapes
// left out; `coloured` tells whether there were any.
struct Screen {
  std::vector<std::string> lines{""};
  bool coloured = false;
};

Screen render(std::string_view bytes) {
  Screen screen;
  size_t column = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string& line = screen.lines.back();
    const char c = bytes[i];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      screen.lines.emplace_back();
      column = 0;
    } else if (bytes.substr(i).starts_with(kEraseToEnd)) {
      line.resize(std::min(line.size(), column));
      i += kEraseToEnd.size() - 1;
    } else if (c == '\x1b') {  // a colour: ESC [ digits and ; up to m
      const size_t end = bytes.find('m', i);
      screen.coloured = true;
      i = end == std::string_view::npos ? bytes.size() : end;
    } else {
      if (column < line.size()) {
        line[column] = c;
      } else {
        line.push_back(c);
      }
      ++column;
    }
  }
  return screen;
}

// The texts drawn in place: "\r", a text, erase to the end of the line.
std::vector<std::string> drawn(std::string_view bytes) {
  std::vector<std::string> texts;
  for (size_t at = 0; (at = bytes.find('\r', at)) != std::string_view::npos; ++at) {
    const size_t end = bytes.find(kEraseToEnd, at);
    if (end == std::string_view::npos) break;
    std::string_view text = bytes.substr(at + 1, end - at - 1);
    if (!text.empty() && text.find_first_of("\r\n\x1b") == std::string_view::npos) {
      texts.emplace_back(text);
    }
  }
  return texts;
}

// Log lines and the summary with their times masked, as the lines of a
// screen; the last one is the empty line the cursor is on.
std::vector<std::string> masked_lines(std::string_view text) {
  std::vector<std::string> lines{""};
  for (char c : mask_log_times(text)) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

bool is_number(std::string_view text, bool decimals) {
  if (text.empty()) return false;
  if (decimals && text.size() > 2 && text[text.size() - 2] == '.') {
    text.remove_suffix(2);
  }
  return text.find_first_not_of("0123456789") == std::string_view::npos && !text.empty();
}

// "N/10 LBs  R LB/s  T elapsed  T left", R and the time left "-" or
// numbers, T a clock.
bool is_progress_of_ten(std::string_view text) {
  std::vector<std::string_view> fields;
  for (size_t gap; (gap = text.find("  ")) != std::string_view::npos;) {
    fields.push_back(text.substr(0, gap));
    text.remove_prefix(gap + 2);
  }
  fields.push_back(text);
  auto value = [](std::string_view field,
                  std::string_view unit) -> std::optional<std::string_view> {
    if (!field.ends_with(unit)) return std::nullopt;
    return field.substr(0, field.size() - unit.size());
  };
  auto clock = [](std::optional<std::string_view> t) {
    const size_t colon = t ? t->find(':') : std::string_view::npos;
    return colon != std::string_view::npos && is_number(t->substr(0, colon), false) &&
           t->size() - colon == 3 && is_number(t->substr(colon + 1), false);
  };
  if (fields.size() != 4) return false;
  const auto done = value(fields[0], "/10 LBs");
  const auto rate = value(fields[1], " LB/s");
  const auto left = value(fields[3], " left");
  return done && is_number(*done, false) && rate && (*rate == "-" || is_number(*rate, true)) &&
         clock(value(fields[2], " elapsed")) && left && (*left == "-" || clock(left));
}

class Terminal : public test_support::BakeFixture {
 protected:
  // Ten landblocks, a throttle between them; the fifth has no terrain, so
  // its warning comes in the middle of the run.
  std::string build_world() {
    std::string ids;
    for (uint16_t i = 0; i < 10; ++i) {
      const auto lb = static_cast<uint16_t>(0x5000 + i * 0x100);
      if (i != 4) world.add_landblock(lb);
      ids += fmt::format("0x{:04X}\n", lb);
    }
    return list_file("ids", ids);
  }

  ProcessResult on_terminal(const std::string& landblocks, std::optional<std::string> term,
                            std::optional<std::string> no_color, unsigned short columns) {
    std::filesystem::remove_all(out_dir());
    test_support::ProcessSpec spec = this->spec(landblocks, {"--throttle-ms", "120"});
    spec.env.emplace_back("TERM", std::move(term));
    spec.env.emplace_back("NO_COLOR", std::move(no_color));
    auto r = test_support::run_in_terminal(spec, columns);
    EXPECT_TRUE(r.has_value()) << r.error();
    EXPECT_FALSE(r->timed_out);
    return *r;
  }
};

TEST_F(Terminal, ProgressBarGivesWayToLogLinesAndIsGoneAtTheEnd) {
  const std::string landblocks = build_world();
  const ProcessResult piped =
      test_support::run_brambolt(spec(landblocks, {"--throttle-ms", "120"}));
  ASSERT_EQ(piped.exit_status, 0) << piped.err;
  const std::string warning =
      "WARN  brambolt] LB 0x5400: CellLandblock 0x5400FFFF not in cell.dat — skipping\n";
  ASSERT_NE(piped.err.find(warning), std::string::npos) << piped.err;
  ASSERT_NE(piped.err.find("\nbrambolt done: 9 LBs baked, 1 skipped"), std::string::npos);

  struct Case {
    std::optional<std::string> term;
    std::optional<std::string> no_color;
    unsigned short columns;
    bool coloured;
  };
  const Case cases[] = {
      {"xterm", std::nullopt, 100, true},
      {"xterm", "1", 100, false},
      {std::nullopt, "1", 100, false},  // no TERM is no reason to go without
      {"xterm-256color", "1", 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("TERM={} NO_COLOR={} columns={}", c.term.value_or("(unset)"),
                             c.no_color.value_or("(unset)"), c.columns));
    const ProcessResult r = on_terminal(landblocks, c.term, c.no_color, c.columns);
    EXPECT_EQ(r.exit_status, 0) << r.out;

    // The bar: drawn at the start and a few times more, never as wide as
    // the terminal.
    const std::vector<std::string> bars = drawn(r.out);
    ASSERT_GE(bars.size(), 3u) << r.out;
    const std::string first = "0/10 LBs  - LB/s  0:00 elapsed  - left";
    EXPECT_EQ(bars.front(), first.substr(0, c.columns - 1));
    for (const std::string& text : bars) {
      EXPECT_LT(text.size(), c.columns) << text;
      if (c.columns == 100) {
        EXPECT_TRUE(is_progress_of_ten(text)) << text;
      } else {
        EXPECT_TRUE(text.find("/10 LBs") != std::string::npos) << text;
      }
    }

    // What is left on the screen is what a run without terminal prints:
    // the bar is erased before each line and at the end.
    const Screen screen = render(r.out);
    EXPECT_EQ(screen.coloured, c.coloured);
    EXPECT_EQ(masked_lines(fmt::format("{}", fmt::join(screen.lines, "\n"))),
              masked_lines(piped.err));

    // The warning comes whole, right after an erase, and the bar is drawn
    // again after it.
    const size_t at = r.out.find("brambolt] LB 0x5400: CellLandblock");
    ASSERT_NE(at, std::string::npos);
    const size_t start = r.out.rfind('[', r.out.rfind("Z ", at));
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(r.out.substr(start - 4, 4), "\r\x1b[K");
    const size_t end = r.out.find('\n', at);
    EXPECT_EQ(r.out.substr(start, end - start).find('\r'), std::string::npos);
    EXPECT_TRUE(r.out.substr(end + 1).starts_with('\r') && r.out.size() > end + 2 &&
                std::isdigit(static_cast<unsigned char>(r.out[end + 2])))
        << r.out.substr(end + 1, 20);
  }
}

TEST_F(Terminal, DumbTerminalGetsWhatAPipeGets) {
  const std::string landblocks = build_world();
  const ProcessResult piped =
      test_support::run_brambolt(spec(landblocks, {"--throttle-ms", "120"}));
  ASSERT_EQ(piped.exit_status, 0) << piped.err;

  const ProcessResult plain = on_terminal(landblocks, "dumb", "1", 100);
  EXPECT_EQ(plain.exit_status, 0);
  EXPECT_EQ(mask_log_times(plain.out), mask_log_times(piped.err));

  // Log lines keep their colour there, but nothing is drawn in place.
  const ProcessResult coloured = on_terminal(landblocks, "dumb", std::nullopt, 100);
  EXPECT_EQ(coloured.exit_status, 0);
  EXPECT_EQ(coloured.out.find('\r'), std::string::npos) << coloured.out;
  EXPECT_EQ(coloured.out.find(kEraseToEnd), std::string::npos) << coloured.out;
}

}  // namespace
}  // namespace torvanel::tools
