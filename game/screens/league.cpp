// The league screen (L at the command prompts): this week's league table,
// the best players of every board with their board's name, and where the
// caller stands; then last week's final table on a second page. Names from
// other boards are shown as text, never as colour markup.
#include <optional>
#include <string>

#include "door/display.h"
#include "door/screen_files.h"
#include "game/data/name_case.h"
#include "game/league/league_settings.h"
#include "game/league/league_standings.h"
#include "game/play.h"
#include "platform/text.h"

namespace bourse::game {
namespace {

// Draws two pages of league standings: the current week with a line on where the caller stands,
// then the week before. LeagueScreen loads the settings and the standings first; without a league,
// or when loading fails, a notice is shown instead. ShowWeek fits a table into the player rows and
// hands back the caller's place, which Standing turns into a sentence. Either way the caller ends
// up at the stock report.
constexpr int kFirstRow = 5;
constexpr int kRows = 15;  // rows 5 to 19 of players

void Text(Play& play, const std::string& text, int fg, int row, int col) {
  door::Display(play.v, text, {.fg = fg, .bg = 0, .row = row, .col = col, .markup = false});
}

std::string Cut(const std::string& text, size_t width) {
  return text.size() > width ? text.substr(0, width) : text;
}

// Clears the screen, so it has to run before ShowWeek and Standing draw on the page.
void Title(Play& play, const std::string& league, const std::string& heading,
           league::LeagueDate week) {
  door::ClrScr(play.v, 0);
  door::Display(play.v, league, {.fg = 15, .bg = 0, .row = 1, .centre = true, .markup = false});
  door::Display(play.v, heading + " (week of " + league::DateText(week) + ")",
                {.fg = 14, .bg = 0, .row = 2, .centre = true, .markup = false});
  Text(play, "Rank  Player                        Board                          Score", 11, 4, 3);
}

void Place(Play& play, const league::LeaguePlace& p, int row, bool caller) {
  // The caller's colour wins over the leader's: a caller at rank 1 is drawn in 14, not 12.
  const int fg = caller ? 14 : (p.rank == 1 ? 12 : 7);
  Text(play, platform::RightAligned(std::to_string(p.rank), 4), fg, row, 3);
  // Cut to 28 characters, the name ends at column 36 at the latest and stays clear of the board at
  // 39.
  Text(play, Cut(p.name, 28), caller ? 14 : 15, row, 9);
  Text(play, Cut(p.board, 28), fg, row, 39);
  Text(play, platform::RightAligned(MoneyText(Money::FromDollars(p.score)), 12), fg, row, 66);
}

// The address is compared as well as the name, so a player of the same name on another board is
// not taken for the caller.
bool IsCaller(const league::LeaguePlace& p, const league::LeagueSettings& s,
              const std::string& caller) {
  return p.address == s.address && SameName(p.name, caller);
}

// One week's table, the caller's line kept in view; returns where the
// caller stands, if anywhere.
std::optional<league::LeaguePlace> ShowWeek(Play& play, const league::LeagueSettings& s,
                                            const std::vector<league::LeaguePlace>& table) {
  // The end of play saves the score under StorableName, so the same form is needed here to find
  // it.
  const std::string caller = StorableName(play.v.cs().userName);
  std::optional<league::LeaguePlace> mine;
  for (const league::LeaguePlace& p : table) {
    if (IsCaller(p, s, caller)) mine = p;
  }
  if (table.empty()) Text(play, "No scores yet.", 7, kFirstRow, 9);
  int row = kFirstRow;
  for (size_t i = 0; i < table.size() && row < kFirstRow + kRows; ++i) {
    const bool isCaller = IsCaller(table[i], s, caller);
    // The last row goes to the caller when the caller is further down.
    if (row == kFirstRow + kRows - 1 && mine && mine->rank > table[i].rank && !isCaller) {
      // With the caller ranked 20th and no ties, rows 5 to 18 hold ranks 1 to 14 and row 19 shows
      // the caller with the true rank of 20. The 15th player gives up the row.
      Place(play, *mine, row, true);
      break;
    }
    Place(play, table[i], row++, isCaller);
  }
  return mine;
}

// The number of players is the size of the whole table, not of the rows that fit on the screen.
void Standing(Play& play, const std::optional<league::LeaguePlace>& mine, size_t players) {
  const std::string text = mine ? "You stand " + std::to_string(mine->rank) + " of " +
                                      std::to_string(players) + " players with " +
                                      MoneyText(Money::FromDollars(mine->score)) + "."
                                : std::string("You have no score in the league for this week.");
  door::Display(play.v, text, {.fg = 10, .bg = 0, .row = 21, .centre = true, .markup = false});
}

}  // namespace

ScreenId LeagueScreen(Play& play) {
  std::optional<league::LeagueSettings> settings;
  league::LeagueStandings standings;
  try {
    settings = league::LoadLeagueSettings();
    if (settings) standings = league::LoadStandings();
  } catch (const platform::Failure&) {
    // This is also reached when the settings loaded but the standings did not. Dropping the
    // settings sends both cases to the notice below.
    settings.reset();
  }
  if (!settings) {
    door::ClrScr(play.v, 0);
    door::Display(play.v, "This board plays in no league.",
                  {.fg = 14, .bg = 0, .row = 10, .centre = true});
    door::PressEnter(play.v);
    return ScreenId::StockReport;
  }
  // The clock is read once and last week is derived from this value, so the two pages stay
  // adjacent weeks even if a new week begins while the first is on the screen.
  const league::LeagueDate week = league::WeekOf(league::DateOf(play.v.clock().Now()));
  const std::vector<league::LeaguePlace> now = league::LeagueTable(standings, week);
  Title(play, settings->league, "This week's standings", week);
  // ShowWeek runs while the arguments are evaluated, so the table is drawn before the line beneath
  // it.
  Standing(play, ShowWeek(play, *settings, now), now.size());
  door::PressEnter(play.v);
  const league::LeagueDate last = league::PreviousWeek(week);
  const std::vector<league::LeaguePlace> before = league::LeagueTable(standings, last);
  Title(play, settings->league, "Last week's final standings", last);
  ShowWeek(play, *settings, before);
  door::PressEnter(play.v);
  return ScreenId::StockReport;
}

}  // namespace bourse::game
