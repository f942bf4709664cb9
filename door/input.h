// Input and supervision: InputLine, the only place where the door waits for
// the caller, with the time limit, keyboard idleness and carrier checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/visit.h"

namespace bourse::door {

struct InputSpec {
  int maxLen = 0;       // 0: no limit (with autoReturn) or no character at all (without)
  int32_t timeout = 0;  // seconds; 0: no time limit of its own; the sign is ignored
  int fg = 15;
  int bg = 0;
  bool autoReturn = false;  // finish as soon as maxLen characters are in
  std::string_view prompt{};
  int row = 0;
  int col = 0;
  bool echo = true;
};

// Reads an answer into v.inputText: the typed line, "-1" after the prompt's
// own time-out, or the byte 27 when the sysop ends a chat.
void InputLine(Visit& v, const InputSpec& request);

// Ends the visit on keyboard idleness or a used-up allowance; resets the line
// in the idle windows of a remote visit.
void CheckTime(Visit& v);
// The carrier has gone: before the door has started the visit goes on as a
// local one; after, the visit ends without a farewell.
void CarrierLost(Visit& v);

// The longest answer a caller can give in one line, wrapped lines included.
inline constexpr int kMaxWrappedLines = 20;

}  // namespace bourse::door
