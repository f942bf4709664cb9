/*
 * Runs the weekly maintenance on files in a test folder, with the date given by each test, and
 * compares what is left on disk. On other days the run only adds a note to the log; on a Monday it
 * resets the player list, records the leader of the top-ten list as last week's best and deletes
 * that list. A second run on the same day depends on the deletion: it finds no list and leaves the
 * recorded best alone. Wherever bxhighs.dat is checked, it must be unchanged.
 */
#include "tools/maintenance.h"

#include <gtest/gtest.h>

#include "tool_test_support.h"

namespace bourse::tools {
namespace {

using tooltest::kMonday;
using tooltest::kTuesday;
using tooltest::Occurrences;

// Initialised in order of declaration: kOldLog starts with this string, so it must stay above it.
const std::string kSeparator = std::string(63, '=') + "\r\n";
const std::string kOldLog = kSeparator + "Jo Trader enter the game on 12-20-2026 at 10:00:00.\r\n";
const std::string kHighs = "\"Ann Lee\",99000,\"11-02-2026\"\r\n";
const std::string kLastWeek = "\"Old Leader\",42000\r\n";
const std::string kPlayers =
    "\"Jo Trader\",\"12-20-2026\",5000,2\r\n\"Ann Lee\",\"12-19-2026\",1234.5,1\r\n";
// A list as the end of play writes it after a week of play.
const std::string kWeekList =
    "BOURSE.BLT\r\n 52000 ,Jo Trader\r\n 1234 ,Ann Lee\r\n"
    " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n"
    " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n";

// Lays out old files for each test but no BOURSE.BUL; a test that needs a finished week writes the
// list itself.
class MaintenanceTest : public tooltest::GameDirTest {
 protected:
  void SetUp() override {
    tooltest::GameDirTest::SetUp();
    Write("bourse.log", kOldLog);
    Write("bxhighs.dat", kHighs);
    Write("bxhweek.dat", kLastWeek);
    Write("players.dat", kPlayers);
  }
};

TEST_F(MaintenanceTest, OtherDaysOnlyNoteTheCheck) {
  Write("BOURSE.BUL", kWeekList);
  Run run = RunMode("MAINT", "", kTuesday);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output,
            "Bourselot Maintenance Program v1.20\nChecking to see if it's Monday.....\n");
  EXPECT_EQ(Read("bourse.log"), kOldLog + kSeparator + "Bourselot -- Maintenance Check --\r\n");
  EXPECT_EQ(Read("players.dat"), kPlayers);
  EXPECT_EQ(Read("bxhweek.dat"), kLastWeek);
  EXPECT_EQ(Read("BOURSE.BUL"), kWeekList);
  EXPECT_EQ(Read("bxhighs.dat"), kHighs);
}

TEST_F(MaintenanceTest, MondayAfterAWeekOfPlayStartsANewWeek) {
  Write("BOURSE.BUL", kWeekList);
  Run run = RunMode("MAINT", "", kMonday);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output,
            "Bourselot Maintenance Program v1.20\nChecking to see if it's Monday.....\n"
            "New Week!!!  Resetting Bourselot!\nReset Complete!\n");
  // The reset leaves one "Nobody" record dated on the day of the run, not an empty file.
  EXPECT_EQ(Read("players.dat"), "\"Nobody\",\"12-21-2026\",0,0\r\n");
  EXPECT_EQ(Read("bourse.log"),
            kOldLog + kSeparator + "Bourselot RESET on 12-21-2026 at 03:00:00\r\n");
  // Taken from the first row of the list, with its 52000, and not from players.dat, where the same
  // player has 5000.
  EXPECT_EQ(Read("bxhweek.dat"), "\"Jo Trader\",52000\r\n");
  EXPECT_FALSE(Exists("BOURSE.BUL"));
  EXPECT_EQ(Read("bxhighs.dat"), kHighs);
}

const std::string kNoListLine = "No top-ten list found: last week's best left as it was\r\n";

TEST_F(MaintenanceTest, MondayWithoutAListKeepsLastWeeksBest) {
  Run run = RunMode("MAINT", "", kMonday);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Read("bxhweek.dat"), kLastWeek);
  EXPECT_EQ(Read("bourse.log"),
            kOldLog + kSeparator + "Bourselot RESET on 12-21-2026 at 03:00:00\r\n" + kNoListLine);
  EXPECT_EQ(Read("players.dat"), "\"Nobody\",\"12-21-2026\",0,0\r\n");
  EXPECT_FALSE(Exists("BOURSE.BUL"));
  EXPECT_EQ(Read("bxhighs.dat"), kHighs);
}

// Cron and a sysop's own run on the same Monday: the second finds no list,
// and the week's best the first one recorded stays.
TEST_F(MaintenanceTest, ASecondRunOnTheSameMondayKeepsTheWeeksBest) {
  Write("BOURSE.BUL", kWeekList);
  ASSERT_EQ(RunMode("MAINT", "", kMonday).code, 0);
  ASSERT_EQ(Read("bxhweek.dat"), "\"Jo Trader\",52000\r\n");
  ASSERT_EQ(RunMode("MAINT", "", kMonday).code, 0);
  EXPECT_EQ(Read("bxhweek.dat"), "\"Jo Trader\",52000\r\n");
  const std::string reset = kSeparator + "Bourselot RESET on 12-21-2026 at 03:00:00\r\n";
  // Both runs log a reset, and only the second adds the line about the missing list.
  EXPECT_EQ(Read("bourse.log"), kOldLog + reset + reset + kNoListLine);
  EXPECT_EQ(Read("bxhighs.dat"), kHighs);
}

// The name is all lower case here, and the file found that way is also the one deleted.
TEST_F(MaintenanceTest, TheListIsFoundWhateverItsSpelling) {
  Write("bourse.bul", kWeekList);
  ASSERT_EQ(RunMode("MAINT", "", kMonday).code, 0);
  EXPECT_EQ(Read("bxhweek.dat"), "\"Jo Trader\",52000\r\n");
  EXPECT_FALSE(Exists("bourse.bul"));
}

TEST_F(MaintenanceTest, MissingFilesAreCreated) {
  std::filesystem::remove("bourse.log");
  std::filesystem::remove("players.dat");
  std::filesystem::remove("bxhweek.dat");
  ASSERT_EQ(RunMode("MAINT", "", kMonday).code, 0);
  EXPECT_EQ(Read("bourse.log"), kSeparator + "Bourselot RESET on 12-21-2026 at 03:00:00\r\n");
  EXPECT_EQ(Read("players.dat"), "\"Nobody\",\"12-21-2026\",0,0\r\n");
  // With neither a list nor an old file to keep, a placeholder is written.
  EXPECT_EQ(Read("bxhweek.dat"), "\"Nobody\",0\r\n");
}

TEST_F(MaintenanceTest, EveryDayButMondayIsACheck) {
  for (int day = 20; day <= 26; ++day) {
    if (day == 21) continue;
    // The weekday counts from Sunday as 0: the 20th gives 0, the 22nd 2 and the 26th 6. The 21st,
    // Monday, is skipped, which leaves six runs.
    platform::LocalTime when{2026, 12, day, 9, 0, 0, 0, (day - 20) % 7};
    ASSERT_EQ(RunMode("MAINT", "", when).code, 0);
  }
  EXPECT_EQ(Occurrences(Read("bourse.log"), "Bourselot -- Maintenance Check --"), 6u);
  EXPECT_EQ(Read("players.dat"), kPlayers);
}

TEST_F(MaintenanceTest, ColoursOnATerminal) {
  Run run = RunMode("MAINT", "", kTuesday, {.terminalOutput = true, .echoedInput = true});
  EXPECT_EQ(run.output,
            "\x1b[1;31;40mBourselot Maintenance Program v1.20\n"
            "\x1b[1;32;40mChecking to see if it's Monday.....\n\x1b[0m");
}

// No lines at all give "Nobody", but a header alone gives an empty name. An amount that is no
// number counts as 0, and a double quote in a name becomes a single one, as bxhweek.dat puts names
// between double quotes.
TEST(WeekLeader, TakesTheFirstTwoFieldsOfTheSecondLine) {
  struct Case {
    std::vector<std::string> lines;
    std::string name;
    int64_t dollars;
  } cases[] = {
      {{"BOURSE.BLT", " 52000 ,Jo Trader", " 1 ,Ann"}, "Jo Trader", 52000},
      {{"BOURSE.BLT", "-20 ,Broke Bob"}, "Broke Bob", -20},
      {{}, "Nobody", 0},
      {{"BOURSE.BLT"}, "", 0},  // the stand-in header line takes entry 1's place
      {{"BOURSE.BLT", "junk ,Odd \"Name"}, "Odd 'Name", 0},
  };
  for (const auto& c : cases) {
    game::WeeklyBest best = WeekLeader(c.lines);
    EXPECT_EQ(best.name, c.name);
    EXPECT_EQ(best.amount, game::Money::FromDollars(c.dollars)) << c.name;
  }
}

}  // namespace
}  // namespace bourse::tools
