// The program: the whole command line chooses the weekly maintenance, the
// setup utility, the help and version texts, the layout of a new game
// directory, or a visit.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "door/visit.h"
#include "game/visit_runner.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/port_link.h"
#include "platform/terminal.h"
#include "platform/waiter.h"
#include "tools/init_command.h"
#include "tools/tools.h"

namespace {

constexpr const char* kVersion = "Bourselot! v3.00";

constexpr const char* kHelp =
    "Usage: bourse LOCAL           a local visit by the sysop\n"
    "       bourse CONFIG [/N]     a visit of the caller that CONFIG's drop file names\n"
    "                              (/N or /%IRQ% gives the serial interrupt line)\n"
    "       bourse MAINT           the weekly maintenance (run it daily; it resets on Mondays)\n"
    "       bourse UTILITY         the sysop's setup utility\n"
    "       bourse --init DIR      lay out a new game directory in DIR\n"
    "       bourse --help | --version\n"
    "Run it in the game directory, which holds sysop.cfg, players.dat, bxhighs.dat,\n"
    "bxhweek.dat and the screen files bx001.dat to bx010.dat.\n";

bourse::door::VisitParts RealParts(std::vector<std::string> args) {
  bourse::door::VisitParts parts;
  auto clock = std::make_unique<bourse::platform::SystemClock>();
  auto waiter = std::make_unique<bourse::platform::PollWaiter>(*clock);
  // A caller on standard I/O owns them: the sysop's screen then lives in memory only.
  auto lines = bourse::platform::LineSettingsFromEnvironment();
  const bool callerOnStdio = bourse::platform::CallerOnStandardIo(lines);
  if (!callerOnStdio && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    if (auto terminal = bourse::platform::RawTerminal::Open(STDIN_FILENO)) {
      parts.terminal.emplace(std::move(*terminal));
    }
  }
  if (parts.terminal) {
    parts.keyboard = std::make_unique<bourse::platform::TerminalKeyboard>(STDIN_FILENO, *clock);
    waiter->Watch(STDIN_FILENO);
    parts.screen = std::make_unique<bourse::platform::LocalScreen>(
        std::make_unique<bourse::platform::Renderer>(STDOUT_FILENO,
                                                     bourse::platform::LocaleIsUtf8()));
  }
  parts.link = std::make_unique<bourse::platform::PortLink>(*waiter, std::move(lines));
  parts.clock = std::move(clock);
  parts.waiter = std::move(waiter);
  parts.args = std::move(args);
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::puts(kVersion);
    return 0;
  }
  if (!args.empty() && args[0] == bourse::tools::kInitWord)
    return bourse::tools::RunInitOnConsole(args);
  std::signal(SIGPIPE, SIG_IGN);
  const std::string command = bourse::door::CommandTextOf(args);
  if (bourse::tools::IsToolMode(command)) return bourse::tools::RunToolOnConsole(command);
  bourse::door::Visit visit(RealParts(std::move(args)));
  return bourse::game::RunVisit(visit);
}
