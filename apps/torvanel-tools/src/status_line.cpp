/*
 * Keeps one line of status text on a terminal, redrawn in place. show() stores the text and draws
 * it, suspend() erases it while other output is written, and resume() redraws the stored text.
 * clear() erases the line and forgets the text. Each draw returns the cursor to the line start,
 * writes the text cut to the terminal width, then erases whatever remains of a longer earlier
 * line.
 */
#include "status_line.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace torvanel::tools {
namespace {

// Where the terminal does not say how wide it is.
constexpr size_t kDefaultColumns = 80;

constexpr std::string_view kEraseToEnd = "\x1b[K";

size_t terminal_columns(std::FILE* terminal) {
  struct winsize size {};
  // A failed ioctl (the stream is not a terminal) or a reported width of 0 both fall back to 80
  // columns.
  if (::ioctl(::fileno(terminal), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return kDefaultColumns;
  }
  return size.ws_col;
}

// A status line cannot fail the run: what does not reach the terminal is
// lost.
void put(std::FILE* terminal, std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), terminal);
}

}  // namespace

std::shared_ptr<StatusLine> StatusLine::on_stderr() {
  const char* term = std::getenv("TERM");
  if (::isatty(STDERR_FILENO) != 1 || (term != nullptr && std::string_view(term) == "dumb")) {
    return nullptr;
  }
  return std::make_shared<StatusLine>(stderr);
}

void StatusLine::show(std::string text) {
  text_ = std::move(text);
  draw();
}

void StatusLine::clear() {
  suspend();
  text_.clear();
}

void StatusLine::suspend() {
  if (!text_.empty()) erase();
}

void StatusLine::resume() {
  if (!text_.empty()) draw();
}

void StatusLine::draw() {
  const size_t columns = terminal_columns(terminal_);
  std::string line = "\r";
  // With 80 columns at most 79 bytes of text are kept; a width of 1 keeps none, leaving only the
  // carriage return and the erase.
  line.append(text_, 0, columns > 1 ? columns - 1 : 0);
  line += kEraseToEnd;
  put(terminal_, line);
  std::fflush(terminal_);
}

void StatusLine::erase() {
  put(terminal_, "\r");
  put(terminal_, kEraseToEnd);
  std::fflush(terminal_);
}

}  // namespace torvanel::tools
