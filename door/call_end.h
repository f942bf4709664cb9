// The end of every visit: the farewell, the drop file written back, the line
// released, the program ended with exit code 0.
#pragma once

#include <string_view>

#include "door/visit.h"

namespace bourse::door {

// Never returns: unwinds to main with VisitEnded(0). A mode of "Y" (any case)
// shows the farewell lines.
[[noreturn]] void EndCall(Visit& v, std::string_view mode);

}  // namespace bourse::door
