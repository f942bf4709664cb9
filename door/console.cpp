// The sysop's console: time figures and status lines.
#include "door/console.h"

#include "door/clock_routines.h"

namespace bourse::door {

void ComputeTimeFigures(Visit& v) {
  CallState& cs = v.cs();
  const platform::LocalTime now = v.Now();
  int nowMinute = now.hour * 60 + now.minute;
  if (nowMinute < cs.startMinute) nowMinute += 1440;
  const int minutesUsed = nowMinute - cs.startMinute;
  int minutesOn = nowMinute - cs.logonMinute;
  if (minutesOn < 0) minutesOn += 1440;
  cs.minutesOn = static_cast<int16_t>(minutesOn);
  int left = cs.minutesAllowed - cs.timeAdjust - minutesUsed;
  cs.minutesLeft = static_cast<int16_t>(left < 1 ? 0 : left);
  cs.timeFiguresComputed = true;
}

void StatusLines(Visit& v) { ComputeTimeFigures(v); }

void ShowKeyLegend(Visit&) {}

bool DispatchHotKey(Visit&, uint16_t) { return false; }

platform::ScreenModel::Cells ScrSave(Visit& v) { return v.model().cells(); }

void RestoreScreen(Visit& v, const platform::ScreenModel::Cells& cells) { v.model().Restore(cells); }

}  // namespace bourse::door
