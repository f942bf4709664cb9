// The weekly top-ten list: its list file (BOURSE.BUL), loading, updating
// and sorting it, and the plain and colour bulletins written beside it. The
// dates of its scores are kept beside it (game/data/score_dates).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/score_dates.h"
#include "game/data/top_ten_file.h"
#include "platform/file_replacements.h"

namespace bourse::game {

// Loads the list file of baseName, first deleting one shorter than 10 bytes
// (a damaged list); a missing one reads as a fresh list.
TopTenList LoadTopTen(std::string_view baseName);

// The plain bulletin that the list file of baseName names (its first line),
// or fallback when there is no list file; nothing when the list is damaged,
// which is then removed.
std::optional<std::string> ListedBulletin(std::string_view baseName, const std::string& fallback);

// Puts a play's score into the list. A caller already on it (SameName)
// gets the new score, higher or lower; otherwise the caller takes entry 10
// when its score is lower, with the name made by nameCase. Then the list is
// sorted. A double quote in a name is kept as an apostrophe.
void UpdateTopTen(TopTenList& list, int32_t score, const std::string& userName,
                  const std::function<std::string(std::string)>& nameCase);

// Highest score first; entries with equal scores keep their order.
void SortTopTen(TopTenList& list);

// The colour bulletin's name: a "G" added to the file name part of the
// plain bulletin's name, the part after its last slash or backslash
// (BOURSE.BLT gives BOURSEG.BLT, ./TOPTENS.BLT gives ./TOPTENSG.BLT).
std::string ColourBulletinName(std::string_view bulletinName);

// The exact bytes of the three files; date is the date text and time the
// time of day text (only its hours and minutes are shown).
std::string FormatListFile(const TopTenList& list);
std::string FormatPlainBulletin(const TopTenList& list, std::string_view productName,
                                std::string_view date, std::string_view time);
std::string FormatColourBulletin(const TopTenList& list, std::string_view productName,
                                 std::string_view date, std::string_view time);

// The bulletins' bytes as a set takes them, for the sysop's copies.
struct TopTenBulletins {
  std::string plain;
  std::string colour;
};

// Adds the plain bulletin, the list file and the colour bulletin, in that
// order, to a set of replacements made under the game directory's lock; the
// bulletins are for everyone to read, the list follows the umask.
TopTenBulletins AddTopTenFiles(platform::FileReplacements& files, std::string_view listFileName,
                               const TopTenList& list, std::string_view productName,
                               std::string_view date, std::string_view time);
// Replaces the three as one step under the game directory's lock.
void WriteTopTen(std::string_view listFileName, const TopTenList& list,
                 std::string_view productName, std::string_view date, std::string_view time);

// Load, update and write in one: what the end of play does with its score.
void RecordTopTenScore(std::string_view baseName, int32_t score, const std::string& userName,
                       const std::function<std::string(std::string)>& nameCase,
                       std::string_view productName, std::string_view date, std::string_view time);

}  // namespace bourse::game
