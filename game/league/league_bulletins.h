// The league bulletins: league.blt (plain text) and leagueg.blt (ANSI
// colour), written beside the top-ten bulletins with this week's league
// table and last week's final one, and copied to the sysop's bulletin
// folders like them.
#pragma once

#include <string>
#include <string_view>

#include "game/league/league_standings.h"
#include "platform/clock.h"
#include "platform/file_replacements.h"

namespace bourse::league {

inline constexpr const char* kLeagueBulletin = "league.blt";
inline constexpr const char* kLeagueColourBulletin = "leagueg.blt";
// The most players a bulletin lists for a week.
inline constexpr size_t kBulletinPlaces = 20;

std::string FormatLeaguePlain(const LeagueStandings& standings, std::string_view league,
                              LeagueDate week, const platform::LocalTime& now);
std::string FormatLeagueColour(const LeagueStandings& standings, std::string_view league,
                               LeagueDate week, const platform::LocalTime& now);

// Adds the two bulletins in folder ("" for the game directory; a folder ends
// with a slash) to a set of replacements.
void AddLeagueBulletins(platform::FileReplacements& files, const std::string& folder,
                        const LeagueStandings& standings, std::string_view league,
                        const platform::LocalTime& now);

// Copies the two bulletins from folder into the folders of the sysop's
// bulletin paths (the plain one beside monoPath, the colour one beside
// colourPath; an empty path copies nothing), and with withPage the standings
// page beside the colour one, where the end of a play copies it. A copy
// that fails is returned as its message, and the rest go on.
std::vector<std::string> CopyLeagueBulletins(const std::string& folder, std::string_view monoPath,
                                             std::string_view colourPath, bool withPage = false);

}  // namespace bourse::league
