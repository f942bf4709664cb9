// DOOR32.SYS: the 11-line drop file and its reader (nothing goes back to it).
#pragma once

#include <string>
#include <vector>

#include "door/call_state.h"
#include "door/dropfiles/drop_text.h"
#include "door/dropfiles/saved_values.h"

namespace bourse::door::dropfiles {

void ReadDoor32Sys(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                   DropFileSaved& saved);

}  // namespace bourse::door::dropfiles
