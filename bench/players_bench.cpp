// Player entry and end of play over a players.dat of 10,000 and 100,000
// players: the same calls, under the same lock, as a visit makes. Each
// iteration starts from the same file, so every one reads, changes and
// writes the whole table. Prints Google Benchmark's own lines, then a table
// of the figures against their goals.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/data/data_files.h"
#include "game/player_entry_rules.h"
#include "game/scoring.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using bourse::game::Money;
using bourse::game::PlayerRecord;

constexpr const char* kToday = "12-20-2026";
constexpr double kGoalMs = 100.0;
constexpr double kGoalGrowth = 12.0;

// A player table of n players who last played yesterday.
std::string PlayersFile(int n) {
  std::vector<PlayerRecord> players;
  players.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    players.push_back(PlayerRecord{"Player " + std::to_string(i), "12-19-2026",
                                   Money::FromDollars(10000 + i % 5000), 1});
  }
  return bourse::game::FormatPlayers(players);
}

// Writes the starting file with the timer stopped.
void Restore(benchmark::State& state, const std::string& content) {
  state.PauseTiming();
  bourse::platform::ReplaceFile(bourse::game::kPlayersDat, content);
  state.ResumeTiming();
}

// A caller new to the game: the whole table is searched, then one record
// is added and the table written back.
void PlayerEntry(benchmark::State& state) {
  const std::string content = PlayersFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Restore(state, content);
    bourse::platform::DirectoryLock lock;
    std::vector<PlayerRecord> players = bourse::game::ReadPlayers();
    auto entry =
        bourse::game::EnterPlayer(players, "New Caller", kToday, 3, Money::FromDollars(10000));
    if (entry.allowed) bourse::game::WritePlayers(players);
    benchmark::DoNotOptimize(entry);
  }
}

// The last player in the file settles a score.
void EndOfPlay(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string content = PlayersFile(n);
  const std::string name = "Player " + std::to_string(n - 1);
  for (auto _ : state) {
    Restore(state, content);
    bourse::platform::DirectoryLock lock;
    std::vector<PlayerRecord> players = bourse::game::ReadPlayers();
    bourse::game::SettlePlayer(players, name, Money::FromDollars(23456), kToday);
    bourse::game::WritePlayers(players);
  }
}

// The phases both are made of, to show where the time goes.
void ReadPhase(benchmark::State& state) {
  bourse::platform::ReplaceFile(bourse::game::kPlayersDat,
                                PlayersFile(static_cast<int>(state.range(0))));
  for (auto _ : state)
    benchmark::DoNotOptimize(bourse::platform::ReadFile(bourse::game::kPlayersDat));
}

void ParsePhase(benchmark::State& state) {
  const std::string content = PlayersFile(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(bourse::game::ParsePlayers(content));
}

void FormatPhase(benchmark::State& state) {
  const auto players = bourse::game::ParsePlayers(PlayersFile(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(bourse::game::FormatPlayers(players));
}

void ReplacePhase(benchmark::State& state) {
  const std::string content = PlayersFile(static_cast<int>(state.range(0)));
  for (auto _ : state) bourse::platform::ReplaceFile(bourse::game::kPlayersDat, content);
}

BENCHMARK(ReadPhase)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePhase)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(FormatPhase)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplacePhase)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayerEntry)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(EndOfPlay)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Google Benchmark's console lines, keeping the medians for the table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medianMs_[r.run_name.function_name][r.run_name.args] = r.GetAdjustedRealTime();
      }
    }
  }

  void PrintTable() const {
    std::printf("\n%-40s %-22s %-14s %s\n", "figure", "goal", "measured", "result");
    for (const auto& [function, byArgs] : medianMs_) {
      for (const auto& [args, ms] : byArgs) {
        std::printf("%-40s %-22s %-14s %s\n", (function + ", " + args + " players").c_str(),
                    "< 100 ms", (Fixed(ms) + " ms").c_str(), ms < kGoalMs ? "met" : "MISSED");
      }
      auto small = byArgs.find("10000"), large = byArgs.find("100000");
      if (small != byArgs.end() && large != byArgs.end() && small->second > 0) {
        const double growth = large->second / small->second;
        std::printf("%-40s %-22s %-14s %s\n", (function + ", 100k / 10k").c_str(), "<= 12x",
                    (Fixed(growth) + "x").c_str(), growth <= kGoalGrowth ? "met" : "MISSED");
      }
    }
  }

 private:
  static std::string Fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
  }
  std::map<std::string, std::map<std::string, double>> medianMs_;
};

}  // namespace

int main(int argc, char** argv) {
  char dir[] = "/tmp/bourse-bench-players-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    std::perror("bench_players: temporary directory");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  fs::remove_all(dir);
  return 0;
}
