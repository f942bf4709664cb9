// Texts of times of day, and pauses that wait in the visit's waiter.
#include "door/clock_routines.h"

#include <chrono>
#include <cstdio>

#include "platform/text.h"

namespace bourse::door {

// 3725 gives "01:02:05". A negative count shows as zero, and hours wrap at 100 to keep two digits.
std::string HmsText(int32_t seconds) {
  if (seconds < 0) seconds = 0;
  int h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h % 100, m, s);
  return buf;
}

// A pair past the end of the text counts as 0, so "12:34" gives 45240; substr would throw there
// without the length test.
int32_t HmsSeconds(std::string_view text) {
  auto pair = [&](size_t at) {
    return at < text.size() ? static_cast<int32_t>(platform::NumericValue(text.substr(at, 2))) : 0;
  };
  return pair(0) * 3600 + pair(3) * 60 + pair(6);
}

std::string Elapsed(std::string_view start, std::string_view end) {
  int32_t d = HmsSeconds(end) - HmsSeconds(start);
  // From 23:59:50 to 00:00:10 the difference is -86380, and adding a day gives 20 seconds. Only
  // one midnight can be bridged.
  if (d < 0) d += 24 * 3600;
  return HmsText(d);
}

int16_t MinuteOfDay(std::string_view text) {
  auto part = [&](size_t at) {
    return at < text.size() ? platform::NumericValue(text.substr(at, 2)) : 0.0;
  };
  return platform::ToInt16(part(0) * 60 + part(3));
}

platform::SteadyTime SecondsFromNow(const Visit& v, double seconds) {
  auto ms = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0 + 0.5));
  return v.clock().Steady() + ms;
}

platform::SteadyTime PauseEnd(const Visit& v, int n) {
  // Ten units are 180 ticks, 180 / 18.2 or about 9.89 seconds.
  return SecondsFromNow(v, n * 18 / 18.2);
}

namespace {

void Pause(Visit& v, int n, bool keyEnds) {
  if (n <= 0) return;
  const platform::SteadyTime deadline = PauseEnd(v, n);
  // A wait may return before the deadline, so the clock decides, and each round supervises the
  // visit. Only a pause that a key can end reads the keyboard, and it uses that key up.
  while (v.clock().Steady() < deadline) {
    v.WaitUntil(deadline);
    v.Supervise();
    if (keyEnds && !v.keyboard().ReadKey().empty()) return;
  }
}

}  // namespace

void WaitSeconds(Visit& v, int n) {
  Pause(v, n, false);
}
void WaitSecondsOrKey(Visit& v, int n) {
  Pause(v, n, true);
}

}  // namespace bourse::door
