// Reading the sysop's screen as a test sees it: the figures of the status
// lines, texts anywhere on the screen, and the two Up arrows that add ten
// minutes to a caller's time.
#pragma once

#include <string>

#include "platform/screen_model.h"
#include "tests/e2e/pty_door.h"

namespace bourse::e2e {

// The minutes-left figure of row 25 (columns 70 to 73); -1 when it is no number.
int MinutesLeft(const platform::ScreenModel& s);
// The clock of row 25 (columns 75 to 79, HH:MM) as the minute of the day.
int ClockMinute(const platform::ScreenModel& s);
bool ScreenHolds(const platform::ScreenModel& s, const std::string& text);
bool RowsBlank(const platform::ScreenModel& s, int from, int to);

// Two Up arrows: ten minutes more, less any minute the clock moved on
// meanwhile (the status line's own clock tells). Returns the figure shown.
int AddTenMinutes(SysopTerminal& t);

inline const std::string kUp = "\x1b[A";

}  // namespace bourse::e2e
