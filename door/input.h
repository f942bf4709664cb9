// Input and supervision: InputLine, the only place where the door waits for
// the caller, with the time limit, keyboard idleness and carrier checks, and
// the send patience that keeps both limits while output is blocked.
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
  // false leaves the cursor after the answer instead of on the next line.
  bool newLineAfter = true;
};

// How an answer ended: Enter (or the length reached with autoReturn), the
// prompt's own time-out, or the sysop's Escape that ends a chat.
enum class InputEnd { Typed, TimedOut, ChatEnded };

struct Answer {
  std::string text;  // what was typed (empty unless Typed)
  InputEnd end = InputEnd::Typed;
  bool typed() const { return end == InputEnd::Typed; }
};

// Reads one answer from the caller or the sysop, supervising the visit while
// it waits: the time limit and keyboard idleness (CheckTime), the carrier,
// the status refresh and the sysop's hot keys. Each of them can end the
// visit (Visit::End) instead of returning.
[[nodiscard]] Answer InputLine(Visit& v, const InputSpec& request);

// Ends the visit on keyboard idleness (VisitEnd::KeyboardIdle) or a used-up
// allowance (VisitEnd::TimeUp), each with its message; resets the line in
// the idle windows of a remote visit; keeps the send patience up to date.
void CheckTime(Visit& v);

// Tells the line how long a send may wait for a caller who reads nothing:
// what is left of the keyboard inactivity limit and of the caller's time,
// so that both limits still hold while output is blocked. A caller who takes
// no byte for that long has lost the carrier.
void UpdateSendPatience(Visit& v);

// The longest answer a caller can give in one line, wrapped lines included.
inline constexpr int kMaxWrappedLines = 20;

}  // namespace bourse::door
