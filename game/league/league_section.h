// The standings page's league section: this week's league table, the best
// players of every board with their board's name, and last week's final one.
// A league pass writes it from the standings it has just replaced; the end
// of a play, whose own step writes the page before the board's packet goes
// out, from league.dat with this board's list as the play left it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/data/standings_page.h"
#include "game/data/top_ten_file.h"
#include "game/league/league_standings.h"
#include "platform/clock.h"

namespace bourse::league {

// The section of a league's standings in the week that starts on week.
game::PageSection LeagueSection(std::string_view league, const LeagueStandings& standings,
                                LeagueDate week);

// The board's name at the head of the page: standings.cfg's `board`; else,
// on a board in a league, its name in the league, the one its players are
// shown with; else otherwise.
std::string PageBoardName(const game::PageSettings& page, const std::string& otherwise);

// The section after a play: league.dat with this board's list merged in as
// its next packet would carry it. Nothing when the board plays in no league
// or its league files do not read.
std::optional<game::PageSection> LeagueSectionAfterPlay(const game::TopTenList& list,
                                                        const platform::LocalTime& now);

}  // namespace bourse::league
