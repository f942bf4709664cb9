// Player entry and end of play over a players.dat of 10,000, 100,000 and
// 1,000,000 players: the game's own saves, under the same lock, as a visit
// makes them, and the phases they are made of. Each iteration starts from the
// same file, so every one reads, checks and rewrites all of it. Prints Google
// Benchmark's own lines, then a table of the figures against their goals.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/data/data_files.h"
#include "game/score_saving.h"
#include "game/startup.h"
#include "platform/file_replacements.h"
#include "platform/line_reader.h"

namespace {

namespace fs = std::filesystem;
using bourse::game::Money;
using bourse::game::PlayerRecord;

constexpr const char* kToday = "12-20-2026";
constexpr double kGoalMs = 300.0;   // at 1,000,000 players
constexpr double kGoalGrowth = 10;  // 1,000,000 players against 100,000

// A player table of n players who last played yesterday.
std::string PlayersFile(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += "\"Player " + std::to_string(i) + "\",\"12-19-2026\"," +
           std::to_string(10000 + i % 5000) + ",1\r\n";
  }
  return out;
}

// Writes the starting file with the timer stopped.
void Restore(benchmark::State& state, const std::string& content) {
  state.PauseTiming();
  bourse::platform::ReplaceFile(bourse::game::kPlayersDat, content);
  state.ResumeTiming();
}

// A caller new to the game: the whole file is searched, then one record is
// added and the file replaced.
void PlayerEntry(benchmark::State& state) {
  const std::string content = PlayersFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Restore(state, content);
    benchmark::DoNotOptimize(
        bourse::game::SavePlayerEntry({"New Caller", kToday, 3, Money::FromDollars(10000)}));
  }
}

// The last player in the file settles a score: players.dat, the high score
// (raised by the first iteration only), the top-ten list, its bulletins and
// their copies to a bulletin folder.
void EndOfPlay(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string content = PlayersFile(n);
  bourse::game::ScoreToSave save;
  save.name = n > 0 ? "Player " + std::to_string(n - 1) : "New Caller";
  save.score = Money::FromDollars(23456);
  save.today = kToday;
  save.time = "14:05:09";
  save.baseName = bourse::game::kBaseName;
  save.productName = bourse::game::kProductName;
  save.monoBulletinPath = "bulletins/BOURSE.BLT";
  save.colourBulletinPath = "bulletins/BOURSEG.BLT";
  fs::create_directories("bulletins");
  bourse::game::WriteHighScore({"NOBODY", Money(), kToday});
  for (auto _ : state) {
    Restore(state, content);
    bourse::game::SaveFinalScore(save);
  }
}

// The phases both are made of, to show where the time goes.
void ReadPhase(benchmark::State& state) {
  bourse::platform::ReplaceFile(bourse::game::kPlayersDat,
                                PlayersFile(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    bourse::platform::LineReader lines(bourse::game::kPlayersDat);
    while (auto line = lines.Next()) benchmark::DoNotOptimize(line);
  }
}

void ParsePhase(benchmark::State& state) {
  bourse::platform::ReplaceFile(bourse::game::kPlayersDat,
                                PlayersFile(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    bourse::game::PlayerFileReader players;
    while (PlayerRecord* p = players.Next()) benchmark::DoNotOptimize(p);
  }
}

void WritePhase(benchmark::State& state) {
  const PlayerRecord p{"Player 123456", "12-19-2026", Money::FromDollars(12345), 1};
  for (auto _ : state) {
    bourse::platform::FileReplacements set;
    bourse::game::PlayerFileWriter out(set);
    for (int64_t i = 0; i < state.range(0); ++i) out.Write(p);
    set.Commit();
  }
}

BENCHMARK(ReadPhase)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePhase)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePhase)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayerEntry)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK(EndOfPlay)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

// Google Benchmark's console lines, keeping the medians for the table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        // The goals are CPU time; the wall time shows what the flushes add.
        medianMs_[r.run_name.function_name][r.run_name.args] = {r.GetAdjustedCPUTime(),
                                                                r.GetAdjustedRealTime()};
      }
    }
  }

  void PrintTable() const {
    std::printf("\n%-40s %-14s %-26s %s\n", "figure", "goal", "measured", "result");
    for (const auto& [function, byArgs] : medianMs_) {
      for (const auto& [args, ms] : byArgs) {
        const bool goal = args == "1000000";
        std::printf("%-40s %-14s %-26s %s\n", (function + " CPU, " + args + " players").c_str(),
                    goal ? "< 300 ms" : "-",
                    (Fixed(ms.cpu) + " ms (wall " + Fixed(ms.wall) + ")").c_str(),
                    !goal || ms.cpu < kGoalMs ? "met" : "MISSED");
      }
      auto small = byArgs.find("100000"), large = byArgs.find("1000000");
      if (small != byArgs.end() && large != byArgs.end() && small->second.cpu > 0) {
        const double growth = large->second.cpu / small->second.cpu;
        std::printf("%-40s %-14s %-26s %s\n", (function + " CPU, 1M / 100k").c_str(), "<= 10x",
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
  struct Times {
    double cpu, wall;
  };
  std::map<std::string, std::map<std::string, Times>> medianMs_;
};

}  // namespace

int main(int argc, char** argv) {
  char dir[] = "/tmp/bourse-bench-players-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    std::perror("bench_players: temporary directory");
    return 1;
  }
  // A game directory as shipped: the end of play reads the high scores.
  for (const auto& f : fs::directory_iterator(fs::path(BOURSE_SOURCE_DIR) / "data")) {
    fs::copy_file(f.path(), fs::path(dir) / f.path().filename());
  }
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  fs::remove_all(dir);
  return 0;
}
