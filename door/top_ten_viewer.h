// The top-ten viewer: offers the caller the week's list and shows its plain
// bulletin in colour, line by line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "door/visit.h"

namespace bourse::door {

// The plain bulletin to show, as the game's list file names it; nothing when
// the list was damaged (the viewer then says the list could not be found).
using ListedBulletin = std::function<std::optional<std::string>()>;

// ask "Y" (any case) asks first; then the listed bulletin is shown.
void ShowTopTen(Visit& v, std::string_view ask, const ListedBulletin& listed);

}  // namespace bourse::door
