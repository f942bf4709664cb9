/*
 * Exercises EnterPlayer, which finds a caller by name, applies the daily allowance and either
 * updates the matching record or appends a new one. The call edits the vector in place, so the
 * tests compare both the returned EntryResult and the records afterwards. Today's date is passed
 * in as text, which keeps the results independent of the day of the run.
 */
#include "game/player_entry_rules.h"

#include <gtest/gtest.h>

namespace bourse::game {
namespace {

constexpr const char* kToday = "12-20-2026";

Money Dollars(int64_t d) {
  return Money::FromRaw(d * Money::kScale);
}

// The visit starts with the larger of the saved cash and the 1000 passed in, so 500 gives 1000 and
// 2500 stays. With an allowance of 0, a record dated today is refused, but one from yesterday is
// let in and ends with 0 - 1 = -1 plays left.
TEST(EnterPlayer, DailyAllowanceAndVisitCash) {
  struct Case {
    const char* lastDate;
    Count playsOnDate;
    Count timesPerDay;
    int64_t savedCash;
    bool allowed;
    Count playsAfter;
    Count playsLeft;
    int64_t visitCash;
  } cases[] = {
      {kToday, 2, 3, 500, true, 3, 0, 1000},          // third visit, cash raised
      {kToday, 3, 3, 500, false, 3, 0, 0},            // used up
      {kToday, 1, 3, 1000, true, 2, 1, 1000},         //
      {"12-19-2026", 3, 3, 2500, true, 1, 2, 2500},   // a new day, cash kept
      {kToday, 0, 0, 2500, false, 0, 0, 0},           // no visits at all today
      {"12-19-2026", 5, 0, 2500, true, 1, -1, 2500},  // yet a new day lets in
  };
  for (const Case& c : cases) {
    std::vector<PlayerRecord> players{
        {"Someone", kToday, Dollars(7), 1},
        {"Jo Trader", c.lastDate, Dollars(c.savedCash), c.playsOnDate},
    };
    // Copied before the call, because a refusal must leave the whole vector as it was.
    std::vector<PlayerRecord> before = players;
    EntryResult r = EnterPlayer(players, "Jo Trader", kToday, c.timesPerDay, Dollars(1000));
    std::string label = std::string(c.lastDate) + " " + std::to_string(c.playsOnDate);
    EXPECT_EQ(r.allowed, c.allowed) << label;
    EXPECT_EQ(r.index, 1u) << label;
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0], before[0]);
    if (!c.allowed) {
      EXPECT_EQ(players, before) << label;
      continue;
    }
    EXPECT_EQ(players[1].playsOnDate, c.playsAfter) << label;
    EXPECT_EQ(players[1].lastDate, kToday) << label;
    EXPECT_EQ(players[1].cash, Dollars(c.savedCash)) << label;  // saved at the end of play
    EXPECT_EQ(r.playsLeft, c.playsLeft) << label;
    EXPECT_EQ(r.visitCash, Dollars(c.visitCash)) << label;
  }
}

// The lower-case name is passed over, and the later duplicate has used up its 3 plays, so matching
// it would refuse the visit.
TEST(EnterPlayer, FirstRecordWithTheExactNameDecides) {
  std::vector<PlayerRecord> players{
      {"jo trader", kToday, Dollars(5000), 1},
      {"Jo Trader", kToday, Dollars(3000), 1},
      {"Jo Trader", kToday, Dollars(9000), 3},
  };
  EntryResult r = EnterPlayer(players, "Jo Trader", kToday, 3, Dollars(1000));
  EXPECT_TRUE(r.allowed);
  EXPECT_EQ(r.index, 1u);
  EXPECT_EQ(r.visitCash, Dollars(3000));
  EXPECT_EQ(players[1].playsOnDate, 2);
  EXPECT_EQ(players[2].playsOnDate, 3);
  EXPECT_EQ(players[0].playsOnDate, 1);
}

// Case and the trailing space both count, so "NOBODY " is a new name. Its first visit is already
// counted in the stored record, leaving 3 - 1 = 2.
TEST(EnterPlayer, NewCallerIsEnrolledAtTheEnd) {
  std::vector<PlayerRecord> players{{"Nobody", kToday, Money(), 0}};
  EntryResult r = EnterPlayer(players, "NOBODY ", kToday, 3, Dollars(1000));
  EXPECT_TRUE(r.allowed);
  EXPECT_EQ(r.index, 1u);
  EXPECT_EQ(r.visitCash, Dollars(1000));
  EXPECT_EQ(r.playsLeft, 2);
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[1], (PlayerRecord{"NOBODY ", kToday, Dollars(1000), 1}));

  std::vector<PlayerRecord> empty;
  EXPECT_EQ(EnterPlayer(empty, "Al", kToday, 1, Dollars(50)).playsLeft, 0);
  EXPECT_EQ(empty.size(), 1u);
}

}  // namespace
}  // namespace bourse::game
