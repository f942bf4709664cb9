// The weekly top-ten list's file as the game, the viewer and the tools find
// it: its name from the game's base name, and the size below which a list
// is damaged.
#pragma once

#include <string>
#include <string_view>

namespace bourse::game {

// The base name of the game's list and bulletins (BOURSE.BUL, BOURSE.BLT).
inline constexpr const char* kBaseName = "BOURSE";
inline constexpr const char* kTopTenExtension = ".BUL";

// baseName with its blanks trimmed + ".BUL".
std::string TopTenFileName(std::string_view baseName);

// A list file of fewer bytes than this is damaged: it is removed, and the
// week's list starts afresh.
inline constexpr long long kShortestTopTenList = 10;

// Whether a list file of this size (-1: missing) is damaged.
inline bool IsDamagedTopTenList(long long size) {
  return size >= 0 && size < kShortestTopTenList;
}

}  // namespace bourse::game
