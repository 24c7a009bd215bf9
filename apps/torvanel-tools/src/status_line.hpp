#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace torvanel::tools {

// One line of text kept at the bottom of a terminal, redrawn in place
// ("\r", the text, erase to the end of the line), that other output passes
// above: whoever writes to the terminal suspends it first and resumes it
// after. Used from one thread only.
class StatusLine {
 public:
  // Standard error's status line when standard error is a terminal and
  // TERM is not "dumb" (an unset TERM is no reason to go without);
  // nothing otherwise.
  static std::shared_ptr<StatusLine> on_stderr();

  explicit StatusLine(std::FILE* terminal) : terminal_(terminal) {}

  // Shows `text`, cut to one column less than the terminal is wide (so
  // that the cursor never wraps), in place of what was shown. The text is
  // ASCII: one byte is one column.
  void show(std::string text);
  // Erases the line; nothing is shown until the next show().
  void clear();

  // Erases the line for other output; resume() draws it again.
  void suspend();
  void resume();

 private:
  void draw();
  void erase();

  std::FILE* terminal_;
  std::string text_;  // empty while nothing is shown
};

}  // namespace torvanel::tools
