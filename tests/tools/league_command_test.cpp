// bourse LEAGUE's line and exit code: no league, a league.cfg that does not
// read, a key others can read, a refusal, and the game directory as its
// argument.
#include "tools/league_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "tool_test_support.h"

namespace bourse::tools {
namespace {

class LeagueCommandTest : public tooltest::GameDirTest {
 protected:
  // Runs in the test's current folder, as no directory is given by default. The fixed clock keeps
  // the run independent of the real date.
  static tooltest::GameDirTest::Run League(std::vector<std::string> args = {"LEAGUE"}) {
    std::ostringstream out;
    platform::FakeClock clock(tooltest::kTuesday);
    Run run;
    run.code = RunLeague(args, out, clock);
    run.output = out.str();
    return run;
  }
  static std::string Cfg(const std::string& key) {
    std::filesystem::create_directories("mail/in");
    std::filesystem::create_directories("mail/out");
    const std::string here = std::filesystem::current_path().string();
    return "league = Test League\naddress = 21:1/101\nboard = One BBS\nhub = 21:1/100\n"
           "key = " +
           key + "\noutbound = " + here + "/mail/out\ninbound = " + here + "/mail/in\n";
  }
};

TEST_F(LeagueCommandTest, ExitCodesSayWhatIsLeft) {
  Run none = League();
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.output, "No league.cfg here: this board plays in no league.\n");

  // Exit code 2 means the settings stop the run; here the key has 5 of the 16 characters required.
  Write("league.cfg", Cfg("short"));
  Run bad = League();
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.output, "league.cfg, line 5: key must be at least 16 characters\n");

  for (const char* shipped : {"bxhighs.dat", "bxhweek.dat"}) {
    Write(shipped, Read(std::string(BOURSE_SOURCE_DIR) + "/data/" + shipped));
  }
  Write("league.cfg", Cfg("a-secret-league-key-here"));
  // Readable by group and others: that earns a warning, but the league still runs and the exit
  // code stays 0.
  ASSERT_EQ(chmod("league.cfg", 0644), 0);
  Run open = League();
  EXPECT_EQ(open.code, 0) << open.output;
  EXPECT_NE(open.output.find("Warning: league.cfg holds the league key and other users can read"),
            std::string::npos);
  EXPECT_NE(open.output.find("League Test League: received 0, refused 0, relayed 0, placed 1, "
                             "waiting 0\n"),
            std::string::npos)
      << open.output;
  // The warning speaks of the key without printing it.
  EXPECT_EQ(open.output.find("a-secret-league-key-here"), std::string::npos);
  // The page is written with the league's section, under the board's name in
  // the league while standings.cfg names none.
  const std::string page = Read("bourse.html");
  EXPECT_NE(page.find("<title>Bourselot! Top Ten Scores at One BBS</title>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<h2>Test League</h2>"), std::string::npos) << page;

  ASSERT_EQ(chmod("league.cfg", 0600), 0);
  // Named like a packet but with no packet inside, so it is refused, moved to bad/ and makes the
  // exit code 1. The .txt file beside it is not counted and stays where it is.
  Write("mail/in/bourse-21-1-102-0-5.lsc", "not a packet");
  Write("mail/in/notes.txt", "another program's file");
  Run refused = League();
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.output.find(
                "League Test League: received 0, refused 1, relayed 0, placed 1, waiting 0\n"),
            std::string::npos)
      << refused.output;
  EXPECT_TRUE(Exists("bad/bourse-21-1-102-0-5.lsc"));
  EXPECT_TRUE(Exists("mail/in/notes.txt"));
}

TEST_F(LeagueCommandTest, TheGameDirectoryMayBeItsArgument) {
  std::filesystem::create_directories("board");
  Write("board/league.cfg", "league = x\n");
  // The complaint about the missing address can come only from board/league.cfg, as the outer
  // folder has no such file.
  Run run = League({"league", "board"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.output.find("league.cfg: the setting address is missing"), std::string::npos)
      << run.output;
  // The run entered board and left the process there, so the test steps back out.
  EXPECT_EQ(chdir(".."), 0);
  Run missing = League({"LEAGUE", "/no/such/board"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.output.find("Cannot enter the game directory /no/such/board"),
            std::string::npos);
  // One argument may follow the command word but not two, and the word's case does not matter.
  EXPECT_FALSE(IsLeagueCommand({"LEAGUE", "a", "b"}));
  EXPECT_TRUE(IsLeagueCommand({"League"}));
}

}  // namespace
}  // namespace bourse::tools
