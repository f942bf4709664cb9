// The league's tables as the page's markup.
#include "game/league_section.h"

#include "game/data/records.h"
#include "game/league/league_exchange.h"
#include "game/league/league_settings.h"
#include "game/league/league_standings.h"

namespace bourse::game {
namespace {

// The most players the page lists for a week.
constexpr size_t kPagePlaces = 50;

// Money goes through MoneyText and then HtmlText, so the cell holds escaped text like the names
// beside it.
std::string Dollars(int32_t score) {
  return HtmlText(MoneyText(Money::FromDollars(score)));
}

// Builds the whole table as one string. An empty week gives a paragraph in place of a table with
// only a heading row. Player and board names can come from other boards' packets, so both pass
// through HtmlText before they enter the markup.
std::string LeagueTable(const std::vector<league::LeaguePlace>& table) {
  if (table.empty()) return "<p>No scores yet.</p>\n";
  std::string out =
      "<table>\n<thead><tr><th scope=\"col\" class=\"score\">#</th><th scope=\"col\">Name</th>"
      "<th scope=\"col\">Board</th><th scope=\"col\" class=\"score\">Score</th></tr></thead>\n"
      "<tbody>\n";
  // A table of 60 places prints its first 50. The rank shown is the place's own, not the loop
  // index.
  for (size_t i = 0; i < table.size() && i < kPagePlaces; ++i) {
    const league::LeaguePlace& p = table[i];
    out += "<tr><td class=\"rank\">" + std::to_string(p.rank) + "</td><td class=\"name\">" +
           HtmlText(p.name) + "</td><td>" + HtmlText(p.board) + "</td><td class=\"score\">" +
           Dollars(p.score) + "</td></tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

}  // namespace

// Merges the board's current list into a local copy of the standings as if it were a packet, then
// draws both weeks from that copy. Nothing is saved here.
std::optional<PageSection> LeagueSection(const TopTenList& list, const platform::LocalTime& now) {
  try {
    const std::optional<league::LeagueSettings> settings = league::LoadLeagueSettings();
    if (!settings) return std::nullopt;
    league::LeagueStandings standings = league::LoadStandings();
    const league::LeagueDate today = league::DateOf(now);
    const league::LeagueDate week = league::WeekOf(today);
    league::ScorePacket own;
    own.from = settings->address;
    own.board = settings->board;
    own.week = week;
    // Sequences only grow, so one past the last sent ranks this list after every packet already
    // sent.
    own.sequence = standings.lastSent() + 1;
    own.entries = league::OwnEntries(list, standings.Find(week, settings->address), today);
    standings.Merge(own, week);
    const std::string thisWeek = league::DateText(week);
    const std::string lastWeek = league::DateText(league::PreviousWeek(week));
    return PageSection{"league", HtmlText(settings->league),
                       "<p class=\"muted\">The league's week from Monday <time datetime=\"" +
                           thisWeek + "\">" + thisWeek + "</time></p>\n" +
                           LeagueTable(league::LeagueTable(standings, week)) +
                           "<h3>Last week's final standings</h3>\n" +
                           LeagueTable(league::LeagueTable(standings, league::PreviousWeek(week)))};
  } catch (const platform::Failure&) {
    // A Failure while loading or merging costs the page only this section.
    return std::nullopt;
  }
}

}  // namespace bourse::game
