// The league's tables as the page's markup.
#include "game/league/league_section.h"

#include "game/data/records.h"
#include "game/league/league_exchange.h"
#include "game/league/league_settings.h"

namespace bourse::league {
namespace {

// The most players the page lists for a week.
constexpr size_t kPagePlaces = 50;

std::string Dollars(int32_t score) {
  return game::HtmlText(game::MoneyText(game::Money::FromDollars(score)));
}

std::string TableMarkup(const std::vector<LeaguePlace>& table) {
  // An empty week gives a sentence in place of a table with only a head.
  if (table.empty()) return "<p>No scores yet.</p>\n";
  std::string out =
      "<table>\n<thead><tr><th scope=\"col\" class=\"score\">#</th><th scope=\"col\">Name</th>"
      "<th scope=\"col\">Board</th><th scope=\"col\" class=\"score\">Score</th></tr></thead>\n"
      "<tbody>\n";
  for (size_t i = 0; i < table.size() && i < kPagePlaces; ++i) {
    const LeaguePlace& p = table[i];
    // Names and boards come from other boards' packets, so they pass through HtmlText; a "<" in
    // one would otherwise be read as markup.
    out += "<tr><td class=\"rank\">" + std::to_string(p.rank) + "</td><td class=\"name\">" +
           game::HtmlText(p.name) + "</td><td>" + game::HtmlText(p.board) +
           "</td><td class=\"score\">" + Dollars(p.score) + "</td></tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

}  // namespace

game::PageSection LeagueSection(std::string_view league, const LeagueStandings& standings,
                                LeagueDate week) {
  // The same text serves as the datetime attribute, so DateText has to keep to a form HTML accepts
  // there, such as 2024-05-06.
  const std::string thisWeek = DateText(week);
  return game::PageSection{"league", game::HtmlText(league),
                           "<p class=\"muted\">The league's week from Monday <time datetime=\"" +
                               thisWeek + "\">" + thisWeek + "</time></p>\n" +
                               TableMarkup(LeagueTable(standings, week)) +
                               "<h3>Last week's final standings</h3>\n" +
                               TableMarkup(LeagueTable(standings, PreviousWeek(week)))};
}

// The page's own setting wins, then the board name in the league's settings, then the caller's.
// The league's settings are not loaded at all when the page names a board.
std::string PageBoardName(const game::PageSettings& page, const std::string& otherwise) {
  if (!page.board.empty()) return page.board;
  try {
    if (const std::optional<LeagueSettings> settings = LoadLeagueSettings()) return settings->board;
  } catch (const platform::Failure&) {
    // A league.cfg that does not read is the league's matter; the page names
    // the board as it would without one.
  }
  return otherwise;
}

std::optional<game::PageSection> LeagueSectionAfterPlay(const game::TopTenList& list,
                                                        const platform::LocalTime& now) {
  try {
    const std::optional<LeagueSettings> settings = LoadLeagueSettings();
    if (!settings) return std::nullopt;
    // These standings are a working copy: the play's scores are merged in for the page alone, and
    // nothing is saved or put in the spool. The next pass sends them properly.
    LeagueStandings standings = LoadStandings();
    const LeagueDate today = DateOf(now);
    const LeagueDate week = WeekOf(today);
    ScorePacket own;
    own.from = settings->address;
    own.board = settings->board;
    own.week = week;
    // One above the last sent makes this newer than the board's packet already held, so the merge
    // can replace it. With 41 sent last, this is 42; the stored counter stays at 41.
    own.sequence = standings.lastSent() + 1;
    // As in SendOwnScores, the entries held are looked up before the merge, so unchanged scores
    // keep their dates.
    own.entries = OwnEntries(list, standings.Find(week, settings->address), today);
    standings.Merge(own, week);
    return LeagueSection(settings->league, standings, week);
  } catch (const platform::Failure&) {
    // Settings or standings that do not read cost the page its league section only; the play's end
    // goes on without it.
    return std::nullopt;
  }
}

}  // namespace bourse::league
