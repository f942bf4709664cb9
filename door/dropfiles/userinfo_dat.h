// USERINFO.DAT: read after the DOOR.SYS beside it, replacing some of its values; the write-back
// goes to that DOOR.SYS.
#pragma once

#include <string>
#include <vector>

#include "door/call_state.h"
#include "door/dropfiles/drop_text.h"
#include "door/dropfiles/saved_values.h"

namespace bourse::door::dropfiles {

void ReadUserinfoDat(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                     DropFileSaved& saved);

}  // namespace bourse::door::dropfiles
