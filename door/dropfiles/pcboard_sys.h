// PCBOARD.SYS: PCBoard's 128-byte drop record, its reader and its write-back,
// with PCBOARD.DAT (the way to the user file) and the user file's 400-byte
// records. The USERS.SYS reader takes part of the same record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/call_state.h"
#include "door/dropfiles/saved_values.h"

namespace bourse::door::dropfiles {

constexpr size_t kPcboardSysRecord = 128;
constexpr size_t kUserFileRecord = 400;

// Which reader takes the PCBOARD.SYS record: USERS.SYS takes its own name,
// minutes and language, and only the last date from the user file.
enum class PcboardUse { PcboardSys, UsersSys };

// Takes record 1 of PCBOARD.SYS (the file's bytes) and keeps the bytes for the
// write-back. Throws SilentEnd when the connect speed is blank and a Failure
// "Input Past End" when the file is shorter than a record.
void ReadPcboardSysRecord(std::string_view file, PcboardUse use, CallState& cs,
                          DropFileSaved& saved);
// The path of PCBOARD.DAT: PCBDAT when set, else beside the drop file.
std::string PcboardDatPath(DropKind kind, std::string_view dropFilePath, std::string_view pcbdat);
// Line 29 of PCBOARD.DAT, the user file; "Input Past End" with fewer than 119 lines.
std::string UserFilePath(const std::vector<std::string>& pcboardDat);
// Where the caller's record (cs.userRecord) starts in the user file: the
// file is read only there. "Bad record number" for a number below 1.
size_t UserRecordOffset(const CallState& cs);
// Takes the caller's record from the user file's bytes read at its offset;
// "Input Past End" when the file ended before the record did.
void ReadPcboardUser(std::string_view record, PcboardUse use, CallState& cs);

// PCBOARD.SYS as it goes back: the bytes as read, with the values the door
// changes put into record 1. The language is left alone for USERS.SYS.
std::string WritePcboardSys(const CallState& cs, const DropFileSaved& saved,
                            PcboardUse use = PcboardUse::PcboardSys);

}  // namespace bourse::door::dropfiles
