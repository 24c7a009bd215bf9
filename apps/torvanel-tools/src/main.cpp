#include <iostream>
#include <memory>
#include <variant>

#include "cli.hpp"
#include "interrupt.hpp"
#include "logging.hpp"
#include "run.hpp"
#include "status_line.hpp"

// Exit status: 0 when the run completes (or help or version was printed),
// 1 for any error after the command line was parsed, 2 for a usage error,
// 130 or 143 when SIGINT or SIGTERM stopped the run.
int main(int argc, char** argv) {
  using namespace torvanel::tools;
  auto parsed = parse_cli(argc, argv, std::cout, std::cerr);
  if (const auto* exit = std::get_if<CliExit>(&parsed)) return exit->status;
  const Cli& cli = std::get<Cli>(parsed);

  install_interrupt_handlers();
  const std::shared_ptr<StatusLine> status_line = StatusLine::on_stderr();
  setup_logging(cli.verbose, status_line);
  if (auto result = run(cli, status_line.get()); !result) {
    std::cerr << result.error().error.report() << std::flush;
    return result.error().exit_status();
  }
  return 0;
}
