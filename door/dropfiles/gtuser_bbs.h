// GTUSER.BBS: one line of blank-separated words, and its reader (nothing goes back to it).
#pragma once

#include <string>
#include <vector>

#include "door/call_state.h"
#include "door/dropfiles/drop_text.h"
#include "door/dropfiles/saved_values.h"

namespace bourse::door::dropfiles {

void ReadGtuserBbs(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                   DropFileSaved& saved);

}  // namespace bourse::door::dropfiles
