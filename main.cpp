// The program: the whole command line chooses the weekly maintenance, the
// setup utility, the node consoles' commands, the help and version texts, the
// layout of a new game directory, or a visit.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "door/console_commands.h"
#include "door/visit.h"
#include "game/data/data_files.h"
#include "game/visit_runner.h"
#include "platform/clock.h"
#include "platform/inherited_descriptors.h"
#include "platform/keyboard.h"
#include "platform/port_link.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"
#include "platform/waiter.h"
#include "tools/init_command.h"
#include "tools/league_command.h"
#include "tools/tools.h"

namespace {

constexpr const char* kVersion = "Bourselot! v3.00";

constexpr const char* kHelp =
    "Usage: bourse LOCAL           a local visit by the sysop\n"
    "       bourse CONFIG [DROPFILE] [/N]\n"
    "                              a visit of the caller that DROPFILE names, or the\n"
    "                              drop file on CONFIG's first line (one entry for\n"
    "                              every node: the board names the node's drop file);\n"
    "                              /N or /%IRQ% gives the serial interrupt line\n"
    "       bourse MAINT           the weekly maintenance (run it daily; it resets on Mondays)\n"
    "       bourse UTILITY         the sysop's setup utility\n"
    "       bourse LEAGUE [DIR]    the league's exchange with the mailer (run it from cron)\n"
    "       bourse --init DIR      lay out a new game directory in DIR\n"
    "       bourse WATCH N [DIR]   this terminal as node N's console (Ctrl-] detaches)\n"
    "       bourse WHO [DIR]       the nodes in play\n"
    "       bourse --help | --version\n"
    "Run it in the game directory, which holds sysop.cfg, players.dat, bxhighs.dat,\n"
    "bxhweek.dat and the screen files bx001.dat to bx010.dat; WATCH and WHO may\n"
    "name it (DIR) instead.\n";

// The sysop's terminal on standard input and output, when they are one.
std::optional<bourse::door::SysopTerminalParts> OpenSysopTerminal(
    const bourse::platform::Clock& clock) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return std::nullopt;
  std::optional<bourse::platform::RawTerminal> raw =
      bourse::platform::RawTerminal::Open(STDIN_FILENO);
  if (!raw) return std::nullopt;
  const bool utf8 = bourse::platform::TerminalIsUtf8();
  const int io = raw->io();  // never blocks the visit
  return bourse::door::SysopTerminalParts{
      std::move(*raw), std::make_unique<bourse::platform::TerminalKeyboard>(io, clock),
      std::make_unique<bourse::platform::Renderer>(io, utf8), utf8};
}

bourse::door::VisitParts RealParts(std::vector<std::string> args,
                                   bourse::platform::InheritedDescriptors inherited,
                                   bourse::platform::StopSignals& stopSignals) {
  bourse::door::VisitParts parts;
  parts.inherited = std::move(inherited);
  auto clock = std::make_unique<bourse::platform::SystemClock>();
  auto waiter = std::make_unique<bourse::platform::PollWaiter>(*clock);
  parts.lineSettings = bourse::platform::LineSettingsFromEnvironment();
  // Opened by call start once it knows that the caller is not on standard I/O.
  parts.openSysopTerminal = [&clock = *clock] { return OpenSysopTerminal(clock); };
  parts.stopSignal = [] { return bourse::platform::StopSignals::Seen(); };
  parts.takeHangUps = [&stopSignals] { stopSignals.TakeHangUps(); };
  parts.link = std::make_unique<bourse::platform::PortLink>(*waiter, parts.lineSettings);
  parts.clock = std::move(clock);
  parts.waiter = std::move(waiter);
  parts.args = std::move(args);
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  // Before the program opens anything: a board's handle to the caller is one
  // of these, never a descriptor of the door's own.
  bourse::platform::InheritedDescriptors inherited =
      bourse::platform::InheritedDescriptors::OfProcess();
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
  // WHO ends at once on a stop signal; the watcher, once attached, takes them
  // itself and detaches in order, its shell ended first.
  if (bourse::door::IsConsoleCommand(args)) {
    bourse::platform::StandardStreams console;
    return bourse::door::RunConsoleCommand(args, bourse::game::kSysopCfg, console.out());
  }
  // SIGHUP, SIGTERM, SIGINT and SIGQUIT end a tool or a visit in order.
  bourse::platform::StopSignals stopSignals;
  if (bourse::tools::IsLeagueCommand(args)) {
    const bourse::platform::SystemClock clock;
    bourse::platform::StandardStreams console;
    const int exitCode = bourse::tools::RunLeague(args, console.out(), clock);
    const int stoppedBy = bourse::platform::StopSignals::Seen();
    return stoppedBy != 0 ? 128 + stoppedBy : exitCode;
  }
  if (bourse::tools::IsToolMode(command)) {
    const int exitCode = bourse::tools::RunToolOnConsole(command);
    // Stopped by a signal: the tool has ended after its last whole step.
    const int stoppedBy = bourse::platform::StopSignals::Seen();
    return stoppedBy != 0 ? 128 + stoppedBy : exitCode;
  }
  bourse::door::Visit visit(RealParts(std::move(args), std::move(inherited), stopSignals));
  return bourse::game::RunVisit(visit);
}
