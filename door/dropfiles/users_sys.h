// USERS.SYS: PCBoard's 258-byte extended user record, read with the
// PCBOARD.SYS beside it, and the write-back of both.
#pragma once

#include <string>
#include <string_view>

#include "door/call_state.h"
#include "door/dropfiles/saved_values.h"

namespace bourse::door::dropfiles {

constexpr size_t kUsersSysRecord = 258;

// Takes record 1 of USERS.SYS (the file's bytes) and keeps the bytes for the
// write-back; "Input Past End" when the file is shorter than a record.
void ReadUsersSysRecord(std::string_view file, CallState& cs, DropFileSaved& saved);

struct UsersSysImages {
  std::string pcboardSys;
  std::string usersSys;
};

// Both files as they go back; timeText is the time text at call end.
UsersSysImages WriteUsersSys(const CallState& cs, const DropFileSaved& saved,
                             std::string_view timeText);

}  // namespace bourse::door::dropfiles
