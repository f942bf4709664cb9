// Names in proper case: each run of letters with a capital first, the rest
// small, and a closing roman numeral II, III or IV in capitals.
#pragma once

#include <string>

namespace bourse::door {

// Changes the text in place: o'brien-SMITH becomes O'Brien-Smith, john smith
// iii becomes John Smith III; a two-word name such as Bob Ii keeps its Ii.
void NameCase(std::string& text);

}  // namespace bourse::door
