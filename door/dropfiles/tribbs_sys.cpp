// TRIBBS.SYS line by line. Its lines are taken with their blanks.
#include "door/dropfiles/tribbs_sys.h"

#include "door/dropfiles/line_table.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

// Reads and writes the 18 lines of TRIBBS.SYS through a pair of rule tables. DropLines is told not
// to trim, so a rule that needs a bare value trims it itself and the others keep the blanks.
// ReadTribbsSys runs the table first and then fills in the values that no line supplies. Lines
// without a field of their own pass through saved.lines to the writer.
constexpr int kMaxLines = 18;

// The first name is set only when the line holds a blank; otherwise it keeps its earlier value.
// Lines are not trimmed here, so a trailing blank counts too.
void UserName(const LineContext& c) {
  c.cs.userName = c.text;
  if (c.text.find(' ') != std::string::npos) c.cs.firstName = FirstWord(c.text);
}

constexpr LineRule kRead[] = {
    Number(1, &CallState::userRecord),
    Custom(2, UserName),
    Saved(3),
    Number(4, &CallState::securityLevel),
    Custom(5, [](const LineContext& c) { c.saved.lines[5] = platform::Trim(c.text); }),
    Custom(6, [](const LineContext& c) { c.cs.ansi = IsYes(platform::Trim(c.text)); }),
    Minutes(7, &CallState::minutesAllowed),
    Saved(8),
    Saved(9),
    Saved(10),
    Number(11, &CallState::nodeNumber),
    Number(12, &CallState::comPort),
    Custom(13, [](const LineContext& c) { c.cs.connectText = c.text == "0" ? "LOCAL" : c.text; }),
    Custom(
        14,
        [](const LineContext& c) { c.cs.lockedSpeed = c.text == "0" ? c.cs.connectText : c.text; }),
    Saved(15),
    Custom(16, [](const LineContext& c) { c.cs.errorCorrecting = IsYes(platform::Trim(c.text)); }),
    Saved(17),
    Custom(18, [](const LineContext& c) { c.cs.sysopName = platform::Trim(c.text); }),
};

std::string ZeroWhenLocal(const std::string& speed) {
  return speed == "LOCAL" ? "0" : speed;
}

constexpr OutRule kWrite[] = {
    PutNumber(1, &CallState::userRecord),
    PutText(2, &CallState::userName),
    PutSaved(3),
    PutNumber(4, &CallState::securityLevel),
    PutSaved(5),
    PutSwitch(6, &CallState::ansi),
    PutNumber(7, &CallState::minutesLeft),
    PutSaved(8),
    PutSaved(9),
    PutSaved(10),
    PutNumber(11, &CallState::nodeNumber),
    PutNumber(12, &CallState::comPort),
    PutCustom(13, [](const OutContext& c) { return ZeroWhenLocal(c.cs.connectText); }),
    PutCustom(14, [](const OutContext& c) { return ZeroWhenLocal(c.cs.lockedSpeed); }),
    PutSaved(15),
    PutSwitch(16, &CallState::errorCorrecting),
    PutSaved(17),
    PutText(18, &CallState::sysopName),
};

}  // namespace

void ReadTribbsSys(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                   DropFileSaved& saved) {
  cs.dropFileKind = DropKind::TribbsSys;
  static constexpr auto kTable = Split(kRead);
  ApplyLines(kTable, DropLines(lines, kMaxLines, false), moment, cs, saved);
  // No rule of the table sets the local screen, logon time, call count or last call date, so they
  // come from the clock and from fixed values here.
  cs.localScreen = true;
  LogonFromClock(moment, cs);
  cs.timesOn = 1;
  cs.lastCallDate = "01-01-80";
}

std::string WriteTribbsSys(const CallState& cs, const DropFileSaved& saved) {
  static constexpr auto kTable = Split(kWrite);
  return WriteLines(kTable, cs, saved);
}

}  // namespace bourse::door::dropfiles
