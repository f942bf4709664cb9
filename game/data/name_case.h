// Names in proper case: each run of letters with a capital first, the rest
// small, and a closing roman numeral II, III or IV in capitals. The letters
// are A to Z and code page 437's accented ones (é, ü, Ä, ñ, ...), each with
// its other form where the code page has both; every other byte stays.
// The same letters decide whether two names are one player's.
#pragma once

#include <string>
#include <string_view>

namespace bourse::game {

// Changes the text in place: o'brien-SMITH becomes O'Brien-Smith, john smith
// iii becomes John Smith III; a two-word name such as Bob Ii keeps its Ii.
void NameCase(std::string& text);

// Whether two names are one player's: the same bytes once each letter with
// two forms is taken in one of them, so that JOHN SMITH is John Smith and
// THÉO DUPRÉ is Théo Dupré (in the code page's bytes). Nothing is trimmed.
bool SameName(std::string_view a, std::string_view b);

}  // namespace bourse::game
