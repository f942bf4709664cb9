// The sysop's console: the hot keys of the local keyboard and a watcher's,
// chat and shell, saving and replaying the screen around them, and the
// node's console offered to watchers. The status lines it updates live in
// door/status_lines.
#pragma once

#include <cstdint>
#include <functional>

#include "door/visit.h"
#include "platform/screen_model.h"

namespace bourse::door {

// Offers the node's console (door/node_console) for the rest of a visit
// with a remote caller, telling whoever asks the caller, the minutes left
// and the time of arrival. A visit whose node cannot be offered goes on.
void OfferNodeConsole(Visit& v);

// Runs the hot key of a local key code; false when the code is no hot key.
// Call start installs it as the visit's hot keys.
bool DispatchHotKey(Visit& v, uint16_t keyCode);

// The sysop's chat with the caller, run inside the input that saw F10.
void SysopChat(Visit& v);
// The sysop's visit to the shell: tells the caller, runs runInterpreter,
// welcomes the caller back and repaints the screen.
void SysopShell(Visit& v, const std::function<void()>& runInterpreter);

platform::ScreenModel::Cells ScrSave(Visit& v);
// Clears both screens and replays rows 1 to 23 of cells to caller and sysop.
void RestoreScreen(Visit& v, const platform::ScreenModel::Cells& cells);

}  // namespace bourse::door
