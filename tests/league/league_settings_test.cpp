// league.cfg: what a good one holds, and an error naming the line and the
// fault, never the key, for one that does not read.
#include "game/league/league_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "league_test_support.h"

namespace bourse::league {
namespace {

using leaguetest::Addr;

constexpr const char* kHubCfg =
    "# the hub\n"
    "league = Test League\n"
    "address = 21:1/100\n"
    "board  =  Hub BBS   # its name\n"
    "hub = 21:1/100\n"
    "key = the-secret-league-key\n"
    "outbound = /var/spool/ftn/outb\n"
    "inbound = /var/spool/ftn/inb\n"
    "flavour = Hold\n"
    "\n"
    "member = 21:1/101 One BBS\n"
    "member = 21:1/102.3 Two  BBS\n";

TEST(LeagueSettingsTest, AHubsSettingsRead) {
  const LeagueSettings s = ParseLeagueSettings(kHubCfg, "league.cfg");
  EXPECT_EQ(s.league, "Test League");
  // The spaces around the value and the comment after it are cut off, while the two spaces inside
  // "Two  BBS" below are kept.
  EXPECT_EQ(s.board, "Hub BBS");
  // A board is the hub when its own address equals the hub setting.
  EXPECT_TRUE(s.isHub());
  EXPECT_EQ(s.key, "the-secret-league-key");
  EXPECT_EQ(s.flavour, Flavour::Hold);
  ASSERT_EQ(s.members.size(), 2u);
  EXPECT_EQ(s.members[1].address, Addr("21:1/102.3"));
  EXPECT_EQ(s.members[1].board, "Two  BBS");
  EXPECT_NE(s.Member(Addr("21:1/101")), nullptr);
  EXPECT_EQ(s.Member(Addr("21:1/103")), nullptr);
  // What the utility writes reads back the same.
  const LeagueSettings again = ParseLeagueSettings(FormatLeagueSettings(s), "league.cfg");
  // Compared as written text and not with kHubCfg, whose comments and spacing are not kept.
  EXPECT_EQ(FormatLeagueSettings(again), FormatLeagueSettings(s));
}

// Changes the first match only, in a copy of the text. The words looked for must be there:
// otherwise find gives npos and replace throws std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(LeagueSettingsTest, FaultsNameTheLineAndNeverTheKey) {
  struct Case {
    std::string text;
    const char* message;
  };
  // Most cases break one line of the good settings, so that one fault is met at a time. Pointing
  // hub at 21:1/99 turns the board into a plain member, which makes its member lines wrong. The
  // last name is only seven characters long, so it is the escape character that refuses it.
  const Case cases[] = {
      {Replaced(kHubCfg, "address = 21:1/100", "address = 21:1/100@fidonet"),
       "league.cfg, line 3: address is no address"},
      {Replaced(kHubCfg, "key = the-secret-league-key", "key = short-key"),
       "league.cfg, line 6: key must be at least 16 characters"},
      {Replaced(kHubCfg, "flavour = Hold", "flavour = direct"),
       "league.cfg, line 9: flavour must be normal, crash or hold"},
      {Replaced(kHubCfg, "inbound = /var", "inbound = var"),
       "league.cfg, line 8: inbound must be an absolute path"},
      {Replaced(kHubCfg, "# the hub", "colour = blue"), "league.cfg, line 1: unknown setting"},
      {Replaced(kHubCfg, "# the hub", "league Test"), "league.cfg, line 1: a setting is written"},
      {std::string(kHubCfg) + "board = Again\n", "league.cfg, line 13: board is given twice"},
      {std::string(kHubCfg) + "member = 21:1/101 Same\n", "line 13: member is given twice"},
      {std::string(kHubCfg) + "member = 21:1/100 Hub\n", "the hub cannot be its own member"},
      {Replaced(kHubCfg, "key = the-secret-league-key\n", ""), "the setting key is missing"},
      {Replaced(kHubCfg, "hub = 21:1/100", "hub = 21:1/99"), "member lines belong in the hub"},
      {Replaced(Replaced(kHubCfg, "member = 21:1/101 One BBS\n", ""),
                "member = 21:1/102.3 Two  BBS\n", ""),
       "the hub needs a member line"},
      {Replaced(kHubCfg, "Hub BBS", "Hub\x1b[2J"), "line 4: board must be 1 to 40 characters"},
  };
  for (const Case& c : cases) {
    try {
      ParseLeagueSettings(c.text, "league.cfg");
      ADD_FAILURE() << "read: " << c.message;
    } catch (const LeagueSettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The good key contains "secret" and the refused one is "short-key". Neither may appear in a
      // message, whichever line is at fault.
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("short-key"), std::string::npos) << e.what();
    }
  }
}

class LeagueSettingsFileTest : public leaguetest::LeagueDirTest {};

TEST_F(LeagueSettingsFileTest, NoFileIsNoLeagueAndTheWrittenFileIsPrivate) {
  EXPECT_FALSE(LoadLeagueSettings());
  EXPECT_FALSE(LeagueSettingsReadableByOthers());
  leaguetest::Write("league.cfg", "");
  // The mode is set outright, because the one a new file gets depends on the umask.
  ASSERT_EQ(chmod("league.cfg", 0644), 0);
  EXPECT_TRUE(LeagueSettingsReadableByOthers());
  // An empty file is an error, unlike a missing one, which means the board plays in no league.
  EXPECT_THROW(LoadLeagueSettings(), LeagueSettingsError);
  // Written over the file that others can read. The new one must end up as 0600 and not keep the
  // old 0644, because it holds the key.
  WriteLeagueSettings(ParseLeagueSettings(kHubCfg, "league.cfg"));
  struct stat st {};
  ASSERT_EQ(stat("league.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(LeagueSettingsReadableByOthers());
  ASSERT_TRUE(LoadLeagueSettings());
  EXPECT_EQ(LoadLeagueSettings()->members.size(), 2u);
}

TEST(LeagueSettingsTest, TheShippedSampleReadsOnceItsKeyIsSet) {
  const std::string sample = leaguetest::Read(BOURSE_SOURCE_DIR "/data/league.cfg.sample");
  // The sample has its key line commented out, so it does not read until the sysop sets a key.
  EXPECT_THROW(ParseLeagueSettings(sample, "league.cfg"), LeagueSettingsError);
  // Uncomments the key line and puts in 16 characters, the shortest length the settings accept.
  const LeagueSettings s =
      ParseLeagueSettings(Replaced(sample, "# key =", "key = 0123456789abcdef"), "league.cfg");
  EXPECT_FALSE(s.isHub());
  EXPECT_EQ(s.flavour, Flavour::Normal);
}

}  // namespace
}  // namespace bourse::league
