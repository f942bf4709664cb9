// The sysop's console: the time figures and the two status lines, the key
// legend, the hot keys of the local keyboard, chat and shell, and saving and
// replaying the screen around them.
#pragma once

#include <cstdint>

#include "door/visit.h"
#include "platform/screen_model.h"

namespace bourse::door {

// Recomputes minutesUsed, minutesOn and minutesLeft from the clock.
void ComputeTimeFigures(Visit& v);
// Recomputes the time figures and draws rows 24 and 25 when the sysop's
// screen is on and the status lines are not switched off.
void StatusLines(Visit& v);
void ShowKeyLegend(Visit& v);
// Runs the hot key of a local key code; false when the code is no hot key.
bool DispatchHotKey(Visit& v, uint16_t keyCode);

platform::ScreenModel::Cells ScrSave(Visit& v);
void RestoreScreen(Visit& v, const platform::ScreenModel::Cells& cells);

}  // namespace bourse::door
