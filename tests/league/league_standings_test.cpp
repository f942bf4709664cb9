// The league's standings: which packet of a (board, week) counts, the weeks
// kept, league.dat's layout, and the table callers see.
#include "game/league/league_standings.h"

#include <gtest/gtest.h>

#include "game/data/data_files.h"
#include "league_test_support.h"

namespace bourse::league {
namespace {

using leaguetest::Addr;

const LeagueDate kWeek = *ParseDate("2026-12-21");

ScorePacket Packet(const char* from, uint64_t sequence, std::vector<LeagueEntry> entries,
                   const char* week = "2026-12-21") {
  ScorePacket p;
  p.league = "Test League";
  p.from = Addr(from);
  p.board = std::string("Board ") + from;
  p.week = *ParseDate(week);
  p.sequence = sequence;
  p.entries = std::move(entries);
  return p;
}

LeagueEntry E(const char* name, int32_t score, const char* date = "2026-12-22") {
  return {name, score, *ParseDate(date)};
}

TEST(LeagueStandingsTest, OnlyTheHighestSequenceOfABoardsWeekCounts) {
  LeagueStandings s;
  EXPECT_EQ(s.Merge(Packet("21:1/101", 5, {E("Jane", 100)}), kWeek), MergeResult::Taken);
  EXPECT_EQ(s.Merge(Packet("21:1/101", 5, {E("Jane", 999)}), kWeek), MergeResult::NotNewer);
  EXPECT_EQ(s.Merge(Packet("21:1/101", 4, {E("Jane", 999)}), kWeek), MergeResult::NotNewer);
  EXPECT_EQ(s.Find(kWeek, Addr("21:1/101"))->entries, std::vector<LeagueEntry>{E("Jane", 100)});
  EXPECT_EQ(s.Merge(Packet("21:1/101", 6, {E("Jane", 50), E("Ann", 40)}), kWeek),
            MergeResult::Taken);
  EXPECT_EQ(s.Find(kWeek, Addr("21:1/101"))->entries.size(), 2u);
  // The same again under a newer sequence changes nothing but the sequence,
  // so that a packet of other scores sent before it stays older.
  EXPECT_EQ(s.Merge(Packet("21:1/101", 8, {E("Jane", 50), E("Ann", 40)}), kWeek),
            MergeResult::Renewed);
  EXPECT_EQ(s.Find(kWeek, Addr("21:1/101"))->sequence, 8u);
  EXPECT_EQ(s.Merge(Packet("21:1/101", 7, {E("Jane", 999)}), kWeek), MergeResult::NotNewer);
  EXPECT_EQ(s.Find(kWeek, Addr("21:1/101"))->entries.size(), 2u);
  // A board's other week is kept apart: last week's final list stays.
  EXPECT_EQ(s.Merge(Packet("21:1/101", 3, {E("Old", 7)}, "2026-12-14"), kWeek), MergeResult::Taken);
  EXPECT_EQ(s.Find(PreviousWeek(kWeek), Addr("21:1/101"))->entries[0].name, "Old");
  // Older weeks change nothing; a board whose clock is past Monday already is
  // kept under its week; further ahead is no week of this league.
  EXPECT_EQ(s.Merge(Packet("21:1/102", 9, {E("Late", 7)}, "2026-12-07"), kWeek),
            MergeResult::TooOld);
  EXPECT_EQ(s.Merge(Packet("21:1/102", 9, {E("Early", 7)}, "2026-12-28"), kWeek),
            MergeResult::Taken);
  EXPECT_EQ(s.Merge(Packet("21:1/102", 9, {E("Far", 7)}, "2027-01-04"), kWeek),
            MergeResult::TooNew);
  s.DropOldWeeks(NextWeek(kWeek));
  EXPECT_EQ(s.Find(PreviousWeek(kWeek), Addr("21:1/101")), nullptr);
  EXPECT_NE(s.Find(kWeek, Addr("21:1/101")), nullptr);
}

TEST(LeagueStandingsTest, LeagueDatReadsBackAndADamagedOneNamesItsLine) {
  LeagueStandings s;
  s.Merge(Packet("21:1/101", 5, {E("Jane Doe", 100), E("O'Neil", -3)}), kWeek);
  s.Merge(Packet("21:1/102.4", 2, {}, "2026-12-14"), kWeek);
  s.set_lastSent(77);
  const std::string text = FormatStandings(s);
  const LeagueStandings back = ParseStandings(text);
  EXPECT_EQ(FormatStandings(back), text);
  EXPECT_EQ(back.lastSent(), 77u);
  EXPECT_EQ(back.Find(kWeek, Addr("21:1/101"))->entries[1], E("O'Neil", -3));
  try {
    ParseStandings(text + "score x 2026-12-22 Bad\n");
    ADD_FAILURE() << "a damaged line was read";
  } catch (const game::DataFileError& e) {
    EXPECT_EQ(e.file(), "league.dat");
    EXPECT_EQ(e.lineNumber(), 7);
  }
  EXPECT_THROW(ParseStandings("something else\n"), game::DataFileError);
}

TEST(LeagueStandingsTest, TheTableRanksPlayersOfEveryBoardAndOneNameOnTwoBoardsIsTwoPlayers) {
  LeagueStandings s;
  s.Merge(Packet("21:1/101", 1, {E("Jane", 500), E("Bob", 100, "2026-12-21")}), kWeek);
  s.Merge(Packet("21:1/102", 1, {E("Jane", 300), E("Ann", 100, "2026-12-23")}), kWeek);
  s.Merge(Packet("21:1/100", 1, {E("Last", 9)}, "2026-12-14"), kWeek);
  const std::vector<LeaguePlace> table = LeagueTable(s, kWeek);
  ASSERT_EQ(table.size(), 4u);
  const std::tuple<int, const char*, const char*> expected[] = {
      {1, "Jane", "Board 21:1/101"},
      {2, "Jane", "Board 21:1/102"},
      {3, "Bob", "Board 21:1/101"},  // the earlier date first at an equal score
      {3, "Ann", "Board 21:1/102"},
  };
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].rank, std::get<0>(expected[i])) << i;
    EXPECT_EQ(table[i].name, std::get<1>(expected[i])) << i;
    EXPECT_EQ(table[i].board, std::get<2>(expected[i])) << i;
  }
  EXPECT_EQ(LeagueTable(s, PreviousWeek(kWeek)).size(), 1u);
}

}  // namespace
}  // namespace bourse::league
