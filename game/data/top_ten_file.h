// The weekly top-ten list's file as the game, the viewer, the tools and the
// league find it: its name from the game's base name, the size below which a
// list is damaged, and its entries read from its lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bourse::game {

// The game's name, in the titles of its bulletins and its standings page.
inline constexpr const char* kProductName = "Bourselot!";
// The base name of the game's list and bulletins (BOURSE.BUL, BOURSE.BLT).
inline constexpr const char* kBaseName = "BOURSE";
inline constexpr const char* kTopTenExtension = ".BUL";
// The name of an entry of a fresh list that nobody has taken yet.
inline constexpr const char* kNoName = "NO NAME";

// baseName with its blanks trimmed + ".BUL".
std::string TopTenFileName(std::string_view baseName);

// A list file of fewer bytes than this is damaged: it is removed, and the
// week's list starts afresh.
inline constexpr long long kShortestTopTenList = 10;

// Whether a list file of this size (-1: missing) is damaged.
inline bool IsDamagedTopTenList(long long size) {
  return size >= 0 && size < kShortestTopTenList;
}

struct TopTenEntry {
  int32_t score = 0;  // whole dollars
  std::string name;
};

struct TopTenList {
  std::string bulletinName;  // the plain bulletin's file name, first line of the list file
  std::array<TopTenEntry, 10> entries;
};

// The list file of a new week: baseName + ".BLT", then ten "0,NO NAME".
std::string FreshTopTenFile(std::string_view baseName);

// Reads a list file's content: the first line is the bulletin name; each of
// the next ten lines holding a comma gives the rounded number before its
// first comma as the score and the text after it as the name. A line
// without a comma, or one missing, gives score 0 and an empty name. An empty
// first line reads as the default bulletin name baseName + ".BLT".
TopTenList ParseTopTen(std::string_view content, std::string_view baseName);

}  // namespace bourse::game
