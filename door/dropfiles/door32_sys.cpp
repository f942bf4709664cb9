// DOOR32.SYS line by line: the line's kind and descriptor, the speed, the
// caller, the level, the minutes left, the emulation and the node.
#include "door/dropfiles/door32_sys.h"

#include <cmath>

#include "door/dropfiles/line_table.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

constexpr int kMaxLines = 11;

// Line 3 runs before line 1, so that a local line overrides the speed.
constexpr LineRule kRead[] = {
    Text(3, &CallState::connectText),
    Custom(1,
           [](const LineContext& c) {
             c.cs.linkType = platform::ToInt16(platform::NumericValue(c.text));
             if (c.cs.linkType == 0) {
               c.cs.connectText = "LOCAL";
               c.cs.dropFileSaysLocal = true;
             }
           }),
    Number(2, &CallState::linkHandle),
    Saved(4),
    Number(5, &CallState::userRecord),
    Text(6, &CallState::userName),
    Saved(7),
    Number(8, &CallState::securityLevel),
    Custom(9,
           [](const LineContext& c) {
             // WWIV writes the time left in seconds (60 times the minutes).
             const bool wwiv = platform::Capitals(Left(SavedLine(c.saved, 4), 4)) == "WWIV";
             const double left = platform::NumericValueOrInfinity(c.text);
             c.cs.minutesAllowed = MinutesLeft(wwiv ? std::floor(left / 60) : left);
           }),
    Custom(10,
           [](const LineContext& c) {
             const bool on = platform::NumericValue(c.text) >= 1;
             c.cs.ansi = on;
             c.cs.colour = on;
           }),
    Number(11, &CallState::nodeNumber),
};

}  // namespace

void ReadDoor32Sys(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                   DropFileSaved& saved) {
  cs.dropFileKind = DropKind::Door32Sys;
  static constexpr auto kTable = Split(kRead);
  ApplyLines(kTable, DropLines(lines, kMaxLines, true), moment, cs, saved);
  LogonFromClock(moment, cs);
  cs.timesOn = 1;
  cs.localScreen = true;
}

}  // namespace bourse::door::dropfiles
