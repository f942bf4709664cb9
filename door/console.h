// The sysop's console: the time figures and the two status lines, the key
// legend, the hot keys of the local keyboard, chat and shell, and saving and
// replaying the screen around them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
// Runs the hot key of a local key code; false when the code is no hot key.
bool DispatchHotKey(Visit& v, uint16_t keyCode);

// The sysop's chat with the caller, run inside the input that saw F10.
void SysopChat(Visit& v);
// The sysop's visit to the shell: tells the caller, runs runInterpreter,
// welcomes the caller back and repaints the screen.
void SysopShell(Visit& v, const std::function<void()>& runInterpreter);
// Runs a program without arguments on the terminal terminalFd (its standard
// input, output and error; -1 keeps the door's own) and waits for it. Gives
// its exit status, 127 when it could not be started, -1 when fork failed or a
// signal ended it.
int RunAndWait(const std::string& program, int terminalFd);

platform::ScreenModel::Cells ScrSave(Visit& v);
// Clears both screens and replays rows 1 to 23 of cells to caller and sysop.
void RestoreScreen(Visit& v, const platform::ScreenModel::Cells& cells);

}  // namespace bourse::door
