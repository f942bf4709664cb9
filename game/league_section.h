// The standings page's league section: this week's league table, the best
// players of every board with their board's name, and last week's final
// one, from league.dat with this board's own list as it stands now (the
// board's packet goes out once the page's save has committed).
#pragma once

#include <optional>

#include "game/standings_page.h"
#include "game/top_ten.h"
#include "platform/clock.h"

namespace bourse::game {

// Nothing when the board plays in no league or its league files do not read.
std::optional<PageSection> LeagueSection(const TopTenList& list, const platform::LocalTime& now);

}  // namespace bourse::game
