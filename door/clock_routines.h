// The clock routines of the framework: times of day as texts and seconds,
// and the pauses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/visit.h"

namespace bourse::door {

// hh:mm:ss of n seconds, two digits each.
std::string HmsText(int32_t seconds);
// Reads the digit pairs at positions 1-2, 4-5 and 7-8 of an hh:mm:ss text.
int32_t HmsSeconds(std::string_view text);
// The time between two hh:mm:ss texts; across midnight it counts on into the next day.
std::string Elapsed(std::string_view start, std::string_view end);
// The minute of the day of a text that starts with hh:mm.
int16_t MinuteOfDay(std::string_view text);

// Waits n units of 18 ticks of the PC's 18.2-per-second timer (about 0.99 s each).
void WaitSeconds(Visit& v, int n);
// The moment a pause of n such units that starts now ends.
platform::SteadyTime PauseEnd(const Visit& v, int n);
// The same pause, ended early by a key on the sysop's keyboard.
void WaitSecondsOrKey(Visit& v, int n);
// The moment of the monotonic clock a number of seconds from now: a deadline.
platform::SteadyTime SecondsFromNow(const Visit& v, double seconds);

}  // namespace bourse::door
