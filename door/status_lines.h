// The sysop's status lines: the time figures of the visit and rows 24 and 25
// of the local screen, either the two status bars or the key legend.
#pragma once

#include "door/visit.h"
#include "platform/screen_model.h"

namespace bourse::door {

// Recomputes minutesUsed, minutesOn and minutesLeft from the clock.
void ComputeTimeFigures(Visit& v);
// Recomputes the time figures and draws rows 24 and 25 when the sysop's
// screen is on and the status lines are not switched off.
void StatusLines(Visit& v);
// Puts the key legend on rows 24 and 25, or the status lines back.
void ShowKeyLegend(Visit& v);
// Releases the scrolling window, hides the cursor and blanks both bars.
void OpenBars(platform::ScreenModel& model);

// The minute of the day of the clock's time text: the same reading that the
// start and logon minutes come from, so a start in the last half second of a
// minute (which the time text rounds up) never reads as a day ago.
int MinuteOfClock(const Visit& v);

}  // namespace bourse::door
