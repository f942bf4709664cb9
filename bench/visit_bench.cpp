// The real program under ptys and sockets this program makes, measured from
// outside through /proc and wait4(), beside the stand-ins for the peer door
// kits and the floors of bench/peers:
//   probe    the answer to the ANSI probe to the title, pty and socket;
//   first    the start to the first byte on the caller's line, pty, socket
//            and local, against a one-byte C writer, the program's own
//            image (bourse --version) and the stand-ins;
//   screens  a 1,000,000-byte screen file to a socket, raw and telnet,
//            against cat and the stand-ins;
//   echo     a caller's key to its echo on a pty, at the trade screen's sale
//            prompt, against the OpenDoors-like stand-in and a raw echo child;
//   memory   the peak resident size of whole visits, local and remote;
//   nodes    PSS, private memory and VmHWM with 8 nodes at once, against
//            8 of each stand-in;
//   players  whole remote visits over a players.dat of 0 to 1,000,000
//            players: player entry, end of play, peak memory and growth;
//   idle     CPU and wakeups while a visit waits at the command prompt,
//            local and remote, and the remote visit against the local
//            (idle-local, idle-remote: one of the two alone).
// Prints one table: each figure, its limit, what was measured (min / median
// / max where there are runs), the measure as a share of the limit, and its
// ratios to the yardsticks.
//
//   bench_visit [--idle-seconds N] [--runs N] [--keys N] [--player-runs N]
//               [--only probe|first|screens|echo|memory|nodes|players|idle|idle-local|idle-remote]
//
// --idle-seconds defaults to BENCH_IDLE_SECONDS, else 60. BENCH_BOURSE names
// another program to measure in place of the build's bourse.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/figures.h"

namespace {

int IntArg(const char* text, const char* name) {
  const int v = std::atoi(text);
  if (v <= 0) bench::Fail(std::string(name) + " needs a positive number");
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const char* envIdle = std::getenv("BENCH_IDLE_SECONDS");
  int idleSeconds = envIdle ? std::atoi(envIdle) : 60;
  int runs = 20, keys = 1000, playerRuns = 9;
  std::string only;
  try {
    for (int i = 1; i < argc; i += 2) {
      const std::string opt = argv[i];
      if (i + 1 >= argc) bench::Fail(opt + " needs a value");
      if (opt == "--idle-seconds")
        idleSeconds = IntArg(argv[i + 1], "--idle-seconds");
      else if (opt == "--runs")
        runs = IntArg(argv[i + 1], "--runs");
      else if (opt == "--keys")
        keys = IntArg(argv[i + 1], "--keys");
      else if (opt == "--player-runs")
        playerRuns = IntArg(argv[i + 1], "--player-runs");
      else if (opt == "--only")
        only = argv[i + 1];
      else
        bench::Fail("unknown option " + opt);
    }
    if (idleSeconds <= 0) idleSeconds = 60;
    std::vector<bench::Row> rows;
    auto wanted = [&](const char* name) { return only.empty() || only == name; };
    if (wanted("probe")) bench::ProbeFigures(runs, rows);
    if (wanted("first")) bench::FirstByteFigures(runs, rows);
    if (wanted("screens")) bench::ScreenFigures(runs, rows);
    if (wanted("echo")) bench::EchoFigures(keys, rows);
    if (wanted("memory")) bench::VisitMemoryFigures(rows);
    if (wanted("nodes")) bench::NodesMemoryFigures(rows);
    if (wanted("players")) bench::PlayersFigures(playerRuns, rows);
    if (wanted("idle")) bench::IdleFigures(idleSeconds, bench::IdleVisits::Both, rows);
    if (only == "idle-local") bench::IdleFigures(idleSeconds, bench::IdleVisits::Local, rows);
    if (only == "idle-remote") bench::IdleFigures(idleSeconds, bench::IdleVisits::Remote, rows);
    bench::PrintTable(rows);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_visit: %s\n", e.what());
    return 1;
  }
}
