// The visit's side of the drop files: which reader a path selects, reading
// the caller in (with the missing-file screen) and writing the file back.
#pragma once

#include <cstddef>
#include <string>

#include "door/call_state.h"
#include "door/visit.h"

namespace bourse::door {

// The kind a drop-file path names by its ending; None when it names none.
DropKind ChooseDropKind(const std::string& dropFilePath);
// Reads the caller from the drop file into CallState. cfgLine5 and cfgLine6
// are the optional lines of the door configuration (port and node for GTUSER.BBS).
void ReadDropFileForVisit(Visit& v, DropKind kind, const std::string& cfgLine5,
                          const std::string& cfgLine6, size_t cfgLineCount);
// Writes the drop file back; false when no drop file was read.
bool WriteDropFileForVisit(Visit& v);

}  // namespace bourse::door
