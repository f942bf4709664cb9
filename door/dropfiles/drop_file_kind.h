// Which drop file a path names, where its companion files lie, and the
// location number a missing drop file is reported with.
#pragma once

#include <string>
#include <string_view>

#include "door/call_state.h"

namespace bourse::door::dropfiles {

// The kind by the end of the drop-file path (case aside); None when no name fits.
DropKind DropKindForPath(std::string_view dropFilePath);
// The names that DropKindForPath knows, in its order, for a message:
// "PCBOARD.SYS, USERS.SYS, ..., DORINFOx.DEF, ... or DOOR32.SYS".
std::string KnownDropFileNames();
// The location number of a missing drop file of this kind, for the error log.
int CheckDropFileLocation(DropKind kind);
// The DOOR.SYS read and written with a USERINFO.DAT: its last 12 characters replaced.
std::string DoorSysBesideUserinfo(std::string_view userinfoPath);
// The PCBOARD.SYS read and written with a USERS.SYS: its last 9 characters replaced.
std::string PcboardSysBesideUsersSys(std::string_view usersSysPath);

}  // namespace bourse::door::dropfiles
