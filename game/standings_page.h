// The standings as a web page for the board's site: bourse.html, written
// beside the two bulletins after every end of play with the week's top ten,
// the all-time high score and last week's best. One self-contained UTF-8
// file (its style inline, no script, nothing fetched from elsewhere) that a
// phone shows as well as a desktop browser.
#pragma once

#include <string>
#include <string_view>

#include "game/data/data_files.h"
#include "game/top_ten.h"

namespace bourse::game {

inline constexpr const char* kStandingsPage = "bourse.html";

struct Standings {
  std::string_view productName;
  const TopTenList* list = nullptr;
  HighScore high;
  WeeklyBest weekly;
  std::string_view date;  // date text of the moment written
  std::string_view time;  // time of day text
};

// The page's bytes.
std::string FormatStandingsPage(const Standings& standings);

// Text for the page from CP437 bytes (names, dates): UTF-8, with the
// characters that HTML gives a meaning escaped and control bytes left out.
std::string HtmlText(std::string_view cp437);

// The folder part of a DOS-style or Linux path: up to and including its last
// backslash or slash; empty when it has none.
std::string FolderOf(std::string_view path);

// The page as a set takes it: where it goes and its bytes.
struct StandingsPageFile {
  std::string path;
  std::string bytes;
};

// Reads last week's best (bxhweek.dat) and adds the page in the plain
// bulletin's folder, for everyone to read, to a set of replacements. The
// caller holds the game directory's lock.
StandingsPageFile AddStandingsPage(platform::FileReplacements& files, const TopTenList& list,
                                   const HighScore& high, std::string_view productName,
                                   std::string_view date, std::string_view time);

// Where the sysop's copy of the page goes: beside the colour bulletin's copy,
// or "" (no copy) when that path names no folder.
std::string StandingsPageCopy(std::string_view colourBulletinPath);

}  // namespace bourse::game
