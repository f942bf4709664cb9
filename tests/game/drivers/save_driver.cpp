// Runs the game's real saves in the current directory, as the copies of the
// door on several lines do, for the tests of shared game directories:
//   save_driver visits NAME FIRST STEP COUNT
//     waits for the end of standard input (so many copies start together),
//     then COUNT visits of NAME: the player entry, then the end of play with
//     the score FIRST + i * STEP dollars (i from 0);
//   save_driver loop NAME FIRST
//     writes "saving" on standard output, then ends plays of NAME with the
//     scores FIRST, FIRST + 1, ... until it is killed.
// Exit code 0 when every save went through; 1 and the failure on standard
// error otherwise.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/score_saving.h"
#include "game/startup.h"

namespace {

using namespace bourse::game;

constexpr const char* kToday = "12-20-2026";
constexpr const char* kTime = "14:05:09";

void WaitForStart() {
  char buf[64];
  while (read(0, buf, sizeof buf) > 0) {
  }
}

void EndPlay(const std::string& name, long long dollars) {
  ScoreToSave save;
  save.name = name;
  save.score = Money::FromDollars(dollars);
  save.today = kToday;
  save.time = kTime;
  save.baseName = kBaseName;
  save.productName = kProductName;
  SaveFinalScore(save);
}

int Visits(const std::string& name, long long first, long long step, int count) {
  WaitForStart();
  for (int i = 0; i < count; ++i) {
    SavedEntry entry = SavePlayerEntry({name, kToday, 1000, Money::FromDollars(10000)});
    if (!entry.entry.allowed) {
      std::fprintf(stderr, "%s was turned away\n", name.c_str());
      return 1;
    }
    EndPlay(name, first + i * step);
  }
  return 0;
}

int Loop(const std::string& name, long long first) {
  std::fputs("saving\n", stdout);
  std::fflush(stdout);
  for (long long score = first;; ++score) EndPlay(name, score);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "visits" && argc == 6) {
      return Visits(argv[2], std::atoll(argv[3]), std::atoll(argv[4]), std::atoi(argv[5]));
    }
    if (mode == "loop" && argc == 4) return Loop(argv[2], std::atoll(argv[3]));
  } catch (const bourse::platform::Failure& f) {
    std::fprintf(stderr, "error %d: %s\n", f.code(), f.what());
    return 1;
  }
  std::fputs("usage: save_driver visits NAME FIRST STEP COUNT | loop NAME FIRST\n", stderr);
  return 2;
}
