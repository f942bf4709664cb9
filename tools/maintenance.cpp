// The weekly maintenance run.
#include "tools/maintenance.h"

#include "game/data/records.h"
#include "platform/append_file.h"
#include "platform/directory_lock.h"
#include "platform/dos_path.h"
#include "platform/line_reader.h"
#include "tools/game_files.h"

namespace bourse::tools {

namespace {

constexpr int kMonday = 1;

// The record lines that stand in for a missing list's header and entry 1.
constexpr const char* kNoListHeader = "\"Nothing\"";
constexpr const char* kNoListLeader = "0,\"Nobody\"";
// The log's note of a Monday without a list.
constexpr const char* kWeeklyBestKept = "No top-ten list found: last week's best left as it was";

void StartNewWeek(ToolConsole& console, const platform::LocalTime& now) {
  const std::string today = platform::DateText(now);
  console.PrintLine("New Week!!!  Resetting Bourselot!");
  // The list is read before anything is written, so a list that cannot be
  // read leaves the old week whole.
  const std::string listFile = game::TopTenFileName(game::kBaseName);
  const bool haveList = platform::FileExists(listFile);
  std::vector<std::string> list;
  if (haveList) list = platform::ReadLines(listFile);
  const game::WeeklyBest leader = WeekLeader(list);
  game::WritePlayers({game::PlaceholderPlayer(today)});
  AppendLogGroup(game::LogResetLine(today, platform::TimeText(now)));
  // No list on a Monday is mostly a second run the same day, after the first
  // took the list's leader and removed it: that leader stays.
  if (haveList || !platform::FileExists(game::kWeeklyBestDat)) {
    game::WriteWeeklyBest(leader);
  } else {
    platform::AppendFile(game::kGameLog, std::string(kWeeklyBestKept) + "\r\n");
  }
  RemoveAllSpellings(listFile);
  console.PrintLine("Reset Complete!");
}

}  // namespace

game::WeeklyBest WeekLeader(const std::vector<std::string>& listLines) {
  std::vector<std::string> lines = listLines;
  lines.push_back(kNoListHeader);
  lines.push_back(kNoListLeader);
  game::RecordReader second(lines[1]);
  game::WeeklyBest best;
  // A score that is no number reads as 0, as the list's own reader takes it.
  best.amount = game::Money::FromNumberText(second.TextView());
  best.name = second.AtEnd() ? std::string() : game::StorableName(second.TextView());
  return best;
}

int RunMaintenance(ToolConsole& console, const platform::Clock& clock) {
  console.SetColour(12);
  console.PrintLine("Bourselot Maintenance Program v1.20");
  console.SetColour(10);
  console.PrintLine("Checking to see if it's Monday.....");
  platform::DirectoryLock lock;
  const platform::LocalTime now = clock.Now();
  if (platform::DayOfWeek(now.year, now.month, now.day) != kMonday) {
    AppendLogGroup("Bourselot -- Maintenance Check --");
    return 0;
  }
  StartNewWeek(console, now);
  return 0;
}

}  // namespace bourse::tools
