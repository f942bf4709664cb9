// DORINFOx.DEF: the 13-line drop file, its reader and its write-back.
#pragma once

#include <string>
#include <vector>

#include "door/call_state.h"
#include "door/dropfiles/drop_text.h"
#include "door/dropfiles/saved_values.h"

namespace bourse::door::dropfiles {

void ReadDorinfoDef(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                    DropFileSaved& saved);
std::string WriteDorinfoDef(const CallState& cs, const DropFileSaved& saved);

}  // namespace bourse::door::dropfiles
