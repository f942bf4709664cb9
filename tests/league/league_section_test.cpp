// The standings page's league section: every board's players with their
// board, this board's list as it stands after the play, names escaped, and
// no section for a board that plays in no league.
#include "game/league/league_section.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "tests/support/scratch_dir.h"

namespace bourse::league {
namespace {

namespace fs = std::filesystem;

class LeagueSectionTest : public testing_support::ScratchDirTest {
 protected:
  static void Write(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
};

constexpr platform::LocalTime kWednesday{2026, 12, 23, 20, 15, 0, 0, 3};

TEST_F(LeagueSectionTest, EveryBoardsPlayersWithThisBoardsListAsItStandsNow) {
  const game::TopTenList list =
      game::ParseTopTen("BOURSE.BLT\r\n 800 ,Jane Doe\r\n", game::kBaseName);
  EXPECT_FALSE(LeagueSectionAfterPlay(list, kWednesday)) << "no league.cfg, no section";
  Write("league.cfg",
        "league = Friday <Traders>\naddress = 21:1/101\nboard = One BBS\nhub = 21:1/100\n"
        "key = 0123456789abcdef0123\noutbound = /tmp/o\ninbound = /tmp/i\n");
  Write("league.dat",
        "BOURSE-LEAGUE-STANDINGS 1\nsent 7\n"
        "board 21:1/101 2026-12-21 7 One BBS\nscore 100 2026-12-21 Jane Doe\n"
        "board 21:1/102 2026-12-21 3 The <b>Bold</b> BBS\nscore 500 2026-12-22 Jane Doe\n"
        "board 21:1/102 2026-12-14 2 The <b>Bold</b> BBS\nscore 42 2026-12-15 Old Timer\n");
  const std::optional<game::PageSection> section = LeagueSectionAfterPlay(list, kWednesday);
  ASSERT_TRUE(section);
  EXPECT_EQ(section->id, "league");
  EXPECT_EQ(section->heading, "Friday &lt;Traders&gt;");
  const std::string& body = section->body;
  // One name on two boards is two players; this board's score is the play's.
  const size_t bold = body.find("<td class=\"name\">Jane Doe</td><td>The &lt;b&gt;Bold");
  const size_t own = body.find(
      "<td class=\"name\">Jane Doe</td><td>One BBS</td><td "
      "class=\"score\">$800</td>");
  ASSERT_NE(bold, std::string::npos) << body;
  ASSERT_NE(own, std::string::npos) << body;
  EXPECT_LT(own, bold);  // $800 before $500
  EXPECT_EQ(body.find("<b>"), std::string::npos) << body;
  const size_t last = body.find("Last week's final standings");
  ASSERT_NE(last, std::string::npos);
  EXPECT_GT(body.find("Old Timer"), last);
  // A league.dat that does not read leaves the section out, and the page whole.
  Write("league.dat", "not standings\n");
  EXPECT_FALSE(LeagueSectionAfterPlay(list, kWednesday));
}

TEST_F(LeagueSectionTest, ThePageNamesTheBoardAsStandingsCfgThenTheLeagueDoes) {
  game::PageSettings page;
  EXPECT_EQ(PageBoardName(page, "BBS Name"), "BBS Name") << "no league.cfg";
  Write("league.cfg",
        "league = L\naddress = 21:1/101\nboard = One BBS\nhub = 21:1/100\n"
        "key = 0123456789abcdef0123\noutbound = /tmp/o\ninbound = /tmp/i\n");
  EXPECT_EQ(PageBoardName(page, "BBS Name"), "One BBS");
  page.board = "Harbour Lights";
  EXPECT_EQ(PageBoardName(page, "BBS Name"), "Harbour Lights");
  Write("league.cfg", "league = L\nno line of league.cfg\n");
  page.board.clear();
  EXPECT_EQ(PageBoardName(page, "BBS Name"), "BBS Name") << "a league.cfg that does not read";
}

}  // namespace
}  // namespace bourse::league
