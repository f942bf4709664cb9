// The figures of the door alone: an idle visit's CPU and wakeups, local and
// remote; whole visits' peak memory; whole remote visits over player files
// of 0 to 1,000,000 players.
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>

#include "bench/figures.h"

namespace bench {
namespace {

// The status refreshes due between two moments: the seconds of the day
// divisible by 30 (the zone's offset is a whole number of half minutes).
long RefreshesBetween(std::time_t from, std::time_t to) {
  return to / 30 - from / 30;
}

struct IdleMinute {
  double cpuPerMinute = 0;
};

// A visit waiting at the command prompt, watched for `seconds`.
IdleMinute IdleVisit(LineKind line, int seconds, std::vector<Row>& rows) {
  GameDir dir;
  if (line != LineKind::Local) dir.UseDoorSys();
  auto node = Node::Bourse(dir, line, true);
  node->ToCommandPrompt();
  const ProcessFigures a = Sample(node->pid());
  const std::time_t wallFrom = std::time(nullptr);
  node->reader().PumpFor(std::chrono::seconds(seconds));
  const ProcessFigures b = Sample(node->pid());
  const std::time_t wallTo = std::time(nullptr);
  node->process().Stop();

  const std::string which = line == LineKind::Local ? "local" : "remote (pty)";
  const double cpuPerMinute = (b.cpuMs - a.cpuMs) * 60.0 / seconds;
  const double tickPerMinute = (b.tickCpuMs - a.tickCpuMs) * 60.0 / seconds;
  rows.push_back(
      LimitRow("idle CPU, " + which + " (" + std::to_string(seconds) + " s)", "<= 1 ms/min",
               Fixed(cpuPerMinute, 3) + " ms/min (stat: " + Fixed(tickPerMinute, 0) + ")",
               cpuPerMinute, 1.0));
  const long wakeups = b.voluntary - a.voluntary;
  const long refreshes = RefreshesBetween(wallFrom, wallTo);
  const long allowed = seconds / 10 + refreshes;
  rows.push_back(LimitRow("idle wakeups, " + which, "<= 1/10 s + refreshes",
                          std::to_string(wakeups) + " in " + std::to_string(seconds) + " s (" +
                              std::to_string(refreshes) + " refreshes)",
                          static_cast<double>(wakeups), static_cast<double>(allowed)));
  rows.push_back(LimitRow("VmHWM at the idle prompt, " + which, "< 4096 kB",
                          std::to_string(b.hwmKb) + " kB", static_cast<double>(b.hwmKb), 4095));
  return {cpuPerMinute};
}

}  // namespace

void IdleFigures(int seconds, IdleVisits which, std::vector<Row>& rows) {
  if (which == IdleVisits::Local) {
    IdleVisit(LineKind::Local, seconds, rows);
    return;
  }
  if (which == IdleVisits::Remote) {
    IdleVisit(LineKind::Pty, seconds, rows);
    return;
  }
  const IdleMinute local = IdleVisit(LineKind::Local, seconds, rows);
  const IdleMinute remote = IdleVisit(LineKind::Pty, seconds, rows);
  // The local visit is the floor: it wakes for the door's own deadlines only.
  const double ratio = local.cpuPerMinute > 0 ? remote.cpuPerMinute / local.cpuPerMinute : 0;
  rows.push_back(LimitRow("idle CPU, remote (pty) against local", "<= 1.2x local",
                          Fixed(ratio, 2) + "x", ratio, 1.2));
}

void VisitMemoryFigures(std::vector<Row>& rows) {
  {
    // A whole local visit: a few market days, a look at each screen, then quit.
    GameDir dir;
    auto node = Node::Bourse(dir, LineKind::Local, true);
    node->ToCommandPrompt();
    for (const char* key : {"N", "N", "P", "M", "C", "V", "H"}) {
      node->Send(key);
      node->reader().PumpFor(300ms);
      node->Send("\r");
      node->reader().PumpFor(200ms);
    }
    const long peak = node->QuitAndWait();
    rows.push_back(LimitRow("peak memory, whole local visit", "< 4096 kB",
                            std::to_string(peak) + " kB", static_cast<double>(peak), 4095));
  }
  // A whole remote visit: a trade screen's sale, then quit.
  GameDir dir;
  dir.UseDoorSys();
  auto node = Node::Bourse(dir, LineKind::Pty, true);
  node->ToCommandPrompt();
  node->Send("S");
  node->reader().PumpFor(500ms);
  size_t at = node->CallerSeen().size();
  node->Send("S");
  at = node->Expect("Sell Stock in [1-10]- ", at);
  node->Send("1\r");
  node->reader().PumpFor(500ms);
  const long peak = node->QuitAndWait();
  rows.push_back(LimitRow("peak memory, whole remote visit", "< 4096 kB",
                          std::to_string(peak) + " kB", static_cast<double>(peak), 4095));
}

// ---- Player files of many players

namespace {

constexpr long kPlayerCounts[] = {0, 10000, 100000, 1000000};
constexpr double kPlayersCpuGoalMs = 300;  // player entry and end of play at 1,000,000 players
constexpr double kPlayersGrowthGoal = 10;  // 1,000,000 players against 100,000
// The end of play's wall time at 0 players before its replacements were
// flushed together (six replacements, twelve fsyncs): the median of six
// runs of this figure (nine visits each, 5.0 to 7.9 ms) with the program of
// that time, taken in turn with the program of now on this machine. The goal
// is a quarter of it.
constexpr double kEndOfPlayWallBeforeMs = 5.8;

// n players who last played yesterday, in the game's own record format.
void WritePlayersFile(const fs::path& path, long n) {
  std::ofstream out(path, std::ios::binary);
  std::string chunk;
  for (long i = 0; i < n; ++i) {
    chunk += "\"Player " + std::to_string(i) + "\",\"12-19-2026\"," +
             std::to_string(10000 + i % 5000) + ",1\r\n";
    if (chunk.size() > (1 << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
  if (!out) Fail("cannot write " + path.string());
}

struct PlayersRun {
  double entryCpuMs = 0;  // from the answer to the ANSI probe to the title screen
  double endCpuMs = 0;    // from the final score's Enter to the top-ten question
  double endWallMs = 0;
  long peakKb = 0;  // the whole visit's peak resident size
};

// One whole remote visit over the file: the title, the command prompt,
// quit, the final score, the top-ten question answered No, the end. Each
// window is sampled while the program waits at the prompt after it.
PlayersRun PlayersVisit(const GameDir& dir) {
  auto node = Node::Bourse(dir, LineKind::Pty, true);
  Reader& reader = node->reader();
  PlayersRun r;
  size_t at = node->Expect(kProbe);
  const ProcessFigures probed = Sample(node->pid());
  node->Send(kProbeAnswer);
  at = node->Expect("ENTER", at, 60s);
  reader.Settle();
  r.entryCpuMs = Sample(node->pid()).cpuMs - probed.cpuMs;
  node->Send("\r");
  at = node->Expect(kCommandLegend, at);
  reader.Settle();
  node->Send("Q");
  at = node->Expect("Your final score is", at);
  at = node->Expect("ENTER", at);
  reader.Settle();
  const ProcessFigures scored = Sample(node->pid());
  const auto sent = Clock::now();
  node->Send("\r");
  at = node->Expect("Top Ten List", at, 60s);
  r.endWallMs = Millis(Clock::now() - sent);
  reader.Settle();
  r.endCpuMs = Sample(node->pid()).cpuMs - scored.cpuMs;
  node->Send("N");
  const auto end = Clock::now() + 20s;
  while (Clock::now() < end) {
    if (const std::optional<long> peak = node->process().Reaped()) {
      r.peakKb = *peak;
      return r;
    }
    reader.PumpFor(50ms);
  }
  Fail("the program did not end");
}

std::string Count(long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

void PlayersFigures(int runs, std::vector<Row>& rows) {
  constexpr size_t kSizes = std::size(kPlayerCounts);
  std::vector<std::unique_ptr<GameDir>> dirs;
  for (size_t k = 0; k < kSizes; ++k) {
    dirs.push_back(std::make_unique<GameDir>());
    dirs.back()->UseDoorSys();
  }
  // The sizes taken in turn, run after run, so that the machine's other work
  // weighs on every size alike and the growth ratios stay fair.
  std::vector<std::vector<PlayersRun>> byRun(kSizes);
  for (int i = 0; i < runs; ++i) {
    for (size_t k = 0; k < kSizes; ++k) {
      // The same file every run; every visit starts with nothing left to
      // write back, so its flushes wait on its own files and not on the last
      // visit's or on this file.
      WritePlayersFile(dirs[k]->path() / "players.dat", kPlayerCounts[k]);
      ::sync();
      byRun[k].push_back(PlayersVisit(*dirs[k]));
    }
  }
  std::vector<PlayersRun> medians;
  for (const auto& of : byRun) {
    std::vector<double> entry, end, wall;
    long peak = 0;
    for (const PlayersRun& r : of) {
      entry.push_back(r.entryCpuMs);
      end.push_back(r.endCpuMs);
      wall.push_back(r.endWallMs);
      peak = std::max(peak, r.peakKb);
    }
    medians.push_back({Median(entry), Median(end), Median(wall), peak});
  }
  const std::string of = " (median of " + std::to_string(runs) + ")";
  for (size_t i = 0; i < medians.size(); ++i) {
    const long n = kPlayerCounts[i];
    const bool largest = n == 1000000;
    const PlayersRun& m = medians[i];
    const std::string players = ", " + Count(n) + " players";
    rows.push_back(LimitRow("peak memory, whole visit" + players, "<= 4096 kB",
                            std::to_string(m.peakKb) + " kB (max of " + std::to_string(runs) + ")",
                            static_cast<double>(m.peakKb), 4096));
    const std::string cpuLimit = largest ? "< 300 ms" : "-";
    Row entry{"player entry CPU" + players + of, cpuLimit, Fixed(m.entryCpuMs, 2) + " ms"};
    Row end{"end of play CPU" + players + of, cpuLimit,
            Fixed(m.endCpuMs, 2) + " ms (wall " + Fixed(m.endWallMs, 2) + " ms)"};
    if (largest) {
      entry = LimitRow(entry.figure, entry.limit, entry.measured, m.entryCpuMs, kPlayersCpuGoalMs);
      end = LimitRow(end.figure, end.limit, end.measured, m.endCpuMs, kPlayersCpuGoalMs);
    }
    rows.push_back(entry);
    rows.push_back(end);
  }
  const PlayersRun& none = medians[0];
  rows.push_back(LimitRow("end of play wall, 0 players" + of,
                          "<= " + Fixed(kEndOfPlayWallBeforeMs / 4, 2) + " ms (1/4 of " +
                              Fixed(kEndOfPlayWallBeforeMs, 1) + ")",
                          Fixed(none.endWallMs, 2) + " ms (" +
                              Fixed(100 * none.endWallMs / kEndOfPlayWallBeforeMs, 0) +
                              "% of before)",
                          none.endWallMs, kEndOfPlayWallBeforeMs / 4));
  auto growth = [&](const char* what, double PlayersRun::*field) {
    for (size_t i = 2; i < medians.size(); ++i) {
      const double small = medians[i - 1].*field, large = medians[i].*field;
      const double ratio = small > 0 ? large / small : 0;
      const std::string figure =
          std::string(what) + ", " + Count(kPlayerCounts[i]) + " / " + Count(kPlayerCounts[i - 1]);
      if (kPlayerCounts[i] == 1000000) {
        rows.push_back(
            LimitRow(figure, "<= 10x", Fixed(ratio, 2) + "x", ratio, kPlayersGrowthGoal));
      } else {
        rows.push_back({figure, "-", Fixed(ratio, 2) + "x"});
      }
    }
  };
  growth("player entry CPU growth", &PlayersRun::entryCpuMs);
  growth("end of play CPU growth", &PlayersRun::endCpuMs);
  const double memoryGrowth = static_cast<double>(medians.back().peakKb) /
                              static_cast<double>(std::max(1L, medians.front().peakKb));
  rows.push_back({"peak memory growth, 1,000,000 / 0 players", "flat", Fixed(memoryGrowth, 3) + "x",
                  std::nullopt, "", medians.back().peakKb <= 4096});
}

}  // namespace bench
