// Names in proper case: each run of letters with a capital first, the rest
// small, and a closing roman numeral II, III or IV in capitals. The letters
// are A to Z and code page 437's accented ones (é, ü, Ä, ñ, ...), each with
// its other form where the code page has both; every other byte stays.
#pragma once

#include <string>

namespace bourse::game {

// Changes the text in place: o'brien-SMITH becomes O'Brien-Smith, john smith
// iii becomes John Smith III; a two-word name such as Bob Ii keeps its Ii.
void NameCase(std::string& text);

}  // namespace bourse::game
