// The top-ten viewer: offers the caller the week's list and shows its plain
// bulletin in colour, line by line.
#pragma once

#include <string>
#include <string_view>

#include "door/visit.h"

namespace bourse::door {

// ask "Y" (any case) asks first. bulletinName is the plain bulletin named by
// the list the end of play loaded; the list file's first line replaces it.
void ShowTopTen(Visit& v, std::string_view ask, std::string bulletinName);

}  // namespace bourse::door
