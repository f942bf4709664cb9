// The visit's side of the drop files: which reader a path selects, reading
// the caller in (with the screens of a missing or damaged file) and writing
// the file back at the end of the visit.
#pragma once

#include <string>
#include <vector>

#include "door/call_state.h"
#include "door/visit.h"

namespace bourse::door {

// The kind a drop-file path names by its ending; None when it names none.
DropKind ChooseDropKind(const std::string& dropFilePath);
// Reads the caller from the drop file into CallState; the lines of the door
// configuration give GTUSER.BBS its port and node.
void ReadDropFileForVisit(Visit& v, DropKind kind, const std::vector<std::string>& cfgLines);
// Writes the drop file back; false when no drop file was read.
bool WriteDropFileForVisit(Visit& v);

}  // namespace bourse::door
