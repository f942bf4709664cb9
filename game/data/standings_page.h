// The standings as a web page for the board's site: bourse.html, written
// beside the two bulletins after every end of play (and, on a board in a
// league, whenever the league's standings are). One self-contained UTF-8
// file (its style inline, no script, nothing fetched from elsewhere) that a
// phone shows as well as a desktop browser, in the reader's light or dark
// colours. Under its heading (the board, the way to call it, the moment it
// was written) the page is a list of sections: the week's top ten with a
// chart of their scores, then the records (the all-time high score and last
// week's best), then any section added after them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/data_files.h"
#include "game/data/score_dates.h"
#include "game/data/top_ten_file.h"
#include "platform/file_replacements.h"

namespace bourse::game {

inline constexpr const char* kStandingsPage = "bourse.html";
// The page's settings in the game directory: `board` (the board's name on
// the page) and `connect` (the way to call the board, shown as a link).
inline constexpr const char* kPageSettings = "standings.cfg";

// What the page's heading says.
struct PageHeading {
  std::string productName;
  std::string boardName;     // CP437; "" for none
  std::string connectUrl;    // a connect line IsConnectUrl accepts; "" for none
  std::string date;          // date text of the moment written
  std::string time;          // time of day text
  int utcOffsetMinutes = 0;  // how far the local time is ahead of UTC
};

// A section of the page: the id of its anchor, its heading and its body, as
// markup in which every outside text has gone through HtmlText.
struct PageSection {
  std::string id;
  std::string heading;
  std::string body;
};

struct Standings {
  const TopTenList* list = nullptr;
  ScoreDates dates;  // the date text of each entry's score, "" when unknown
  HighScore high;
  WeeklyBest weekly;
};

// The sections of the standings, in the page's order: the week (its dates
// from the Monday of the heading's date to the next, the top ten without
// their empty places, each with the date of its score, and the chart), then
// the records. Every name is shown as the list stores it: a holder of a
// record who is on the list as the list has the name, anyone else with the
// case the list gives a newcomer; an empty record reads "nobody yet".
std::vector<PageSection> StandingsSections(const Standings& standings, std::string_view today);

// The page's bytes: the heading, then the sections in their order.
std::string FormatStandingsPage(const PageHeading& heading, std::span<const PageSection> sections);

// Text for the page from CP437 bytes (names, dates): UTF-8, with the
// characters that HTML gives a meaning escaped and control bytes left out.
std::string HtmlText(std::string_view cp437);

// Whether a connect line may go into the page as a link: telnet, ssh,
// rlogin, http or https, "://", a host name or an address (IPv6 in
// brackets), an optional port of 1 to 65535 and, after a slash, a path of
// letters, digits and - . _ ~ / % only; at most 200 characters. `why` says
// what is wrong when it may not.
bool IsConnectUrl(std::string_view url, std::string* why = nullptr);

// The page's settings read from standings.cfg (no file: none of them); each
// line that does not read, each unknown key and a connect line that is no
// URL IsConnectUrl accepts is a problem, and that setting is left out.
struct PageSettings {
  std::string board;
  std::string connect;
  std::vector<std::string> problems;
};
PageSettings ReadPageSettings(std::string_view path = kPageSettings);

// The folder part of a DOS-style or Linux path: up to and including its last
// backslash or slash; empty when it has none.
std::string FolderOf(std::string_view path);

// The page as a set takes it: where it goes and its bytes.
struct StandingsPageFile {
  std::string path;
  std::string bytes;
};

// Adds the page in the plain bulletin's folder, for everyone to read, to a
// set of replacements, with the sections of `more` after the standings. The
// caller holds the game directory's lock.
StandingsPageFile AddStandingsPage(platform::FileReplacements& files, const Standings& standings,
                                   const PageHeading& heading,
                                   const std::vector<PageSection>& more = {});

// Where the sysop's copy of the page goes: beside the colour bulletin's copy,
// or "" (no copy) when that path names no folder.
std::string StandingsPageCopy(std::string_view colourBulletinPath);

}  // namespace bourse::game
