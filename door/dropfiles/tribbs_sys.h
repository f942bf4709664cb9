// TRIBBS.SYS: the 18-line drop file whose lines keep their blanks, its reader and its write-back.
#pragma once

#include <string>
#include <vector>

#include "door/call_state.h"
#include "door/dropfiles/drop_text.h"
#include "door/dropfiles/saved_values.h"

namespace bourse::door::dropfiles {

void ReadTribbsSys(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                   DropFileSaved& saved);
std::string WriteTribbsSys(const CallState& cs, const DropFileSaved& saved);

}  // namespace bourse::door::dropfiles
