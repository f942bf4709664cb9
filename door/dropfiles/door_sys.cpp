// DOOR.SYS line by line: what the reader takes from each line and what the
// write-back puts there.
#include "door/dropfiles/door_sys.h"

#include "door/dropfiles/line_table.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

// Reads the 52 lines of DOOR.SYS into CallState and DropFileSaved, and writes them out again from
// the two. Lines the game works with become CallState fields; the rest are held in DropFileSaved
// so that they can go back to the board. Port and graphics are kept both ways, since their fields
// hold only what was made of the text. ReadDoorSys has to run before WriteDoorSys, with the same
// DropFileSaved.
constexpr int kMaxLines = 52;

void Port(const LineContext& c) {
  c.saved.portText = c.text;
  // The colon is required here: "COM3:" gives port 3, while "COM3" and "COM5:" both make the call
  // local. The size test comes first, so that the characters at 3 and 4 exist when they are read.
  if (c.text.size() == 5 && c.text.starts_with("COM") && c.text[4] == ':' && c.text[3] >= '1' &&
      c.text[3] <= '4') {
    c.cs.comPort = static_cast<int16_t>(c.text[3] - '0');
  } else {
    c.cs.comPort = 0;
    c.cs.dropFileSaysLocal = true;
    c.cs.connectText = "LOCAL";
  }
}

void ConnectSpeed(const LineContext& c) {
  c.saved.lines[c.rule.line] = c.text;
  c.cs.connectText = c.text;
}

void LastDate(const LineContext& c) {
  // Takes the first two characters, the fourth and fifth, and the last two, so "03/15/94" and
  // "03/15/1994" both become "03-15-94". The write-back uses this field, so the separators go out
  // as hyphens.
  c.cs.lastCallDate = Mid(c.text, 1, 2) + "-" + Mid(c.text, 4, 2) + "-" + Right(c.text, 2);
}

void Graphics(const LineContext& c) {
  c.saved.graphicsText = c.text;
  // The match is exact: "gr" or "GR " gives no colour. The write-back uses graphicsText, so the
  // board's own word returns whatever the flag says.
  c.cs.colour = c.text == "GR";
}

void LogonTime(const LineContext& c) {
  c.cs.logonTimeText = c.text;
  c.cs.logonMinute = MinuteOfDay(c.text);
}

// Line 2 runs before line 1, so that a local port overrides the speed.
constexpr LineRule kRead[] = {
    Custom(2, ConnectSpeed),
    Custom(1, Port),
    SavedNumber(3),
    Number(4, &CallState::nodeNumber),
    Text(5, &CallState::lockedSpeed),
    Switch(6, &CallState::localScreen),
    Switch(7, &CallState::printerOn),
    Switch(8, &CallState::pageOn),
    Switch(9, &CallState::alarmOn),
    Text(10, &CallState::userName),
    Saved(11),
    Saved(12),
    Saved(13),
    Saved(14),
    Number(15, &CallState::securityLevel),
    Number(16, &CallState::timesOn),
    Custom(17, LastDate),
    Saved(18),
    Minutes(19, &CallState::minutesAllowed),
    Custom(20, Graphics),
    SavedNumber(21),
    Saved(22),
    Saved(23),
    Saved(24),
    Saved(25),
    Number(26, &CallState::userRecord),
    Saved(27),
    Number(28, &CallState::uploads),
    Number(29, &CallState::downloads),
    SavedNumber(30),
    SavedNumber(31),
    Saved(32),
    Saved(33),
    Saved(34),
    Saved(35),
    Saved(36),
    Saved(37),
    Switch(38, &CallState::errorCorrecting),
    Saved(39),
    Saved(40),
    SavedNumber(41),
    SavedNumber(42),
    Saved(43),
    Custom(44, LogonTime),
    Saved(45),
    SavedNumber(46),
    SavedNumber(47),
    SavedNumber(48),
    SavedNumber(49),
    Saved(50),
    SavedNumber(51),
    SavedNumber(52),
};

constexpr OutRule kWrite[] = {
    PutCustom(1, [](const OutContext& c) { return c.saved.portText; }),
    PutSaved(2),
    PutSavedNumber(3),
    PutNumber(4, &CallState::nodeNumber),
    PutText(5, &CallState::lockedSpeed),
    PutSwitch(6, &CallState::localScreen),
    PutSwitch(7, &CallState::printerOn),
    PutSwitch(8, &CallState::pageOn),
    PutSwitch(9, &CallState::alarmOn),
    PutText(10, &CallState::userName),
    PutSaved(11),
    PutSaved(12),
    PutSaved(13),
    PutSaved(14),
    PutNumber(15, &CallState::securityLevel),
    PutNumber(16, &CallState::timesOn),
    PutText(17, &CallState::lastCallDate),
    PutSaved(18),
    PutNumber(19, &CallState::minutesLeft),
    PutCustom(20, [](const OutContext& c) { return c.saved.graphicsText; }),
    PutSavedNumber(21),
    PutSaved(22),
    PutSaved(23),
    PutCustom(24, [](const OutContext& c) { return platform::TrimLeft(SavedLine(c.saved, 24)); }),
    PutSaved(25),
    PutNumber(26, &CallState::userRecord),
    PutSaved(27),
    PutNumber(28, &CallState::uploads),
    PutNumber(29, &CallState::downloads),
    PutSavedNumber(30),
    PutSavedNumber(31),
    PutSaved(32),
    PutSavedUnlessEmpty(33),
    PutSavedUnlessEmpty(34),
    PutSavedUnlessEmpty(35),
    PutSavedUnlessEmpty(36),
    PutSavedUnlessEmpty(37),
    PutSwitch(38, &CallState::errorCorrecting),
    PutSaved(39),
    PutSaved(40),
    PutSavedNumber(41),
    PutSavedNumber(42),
    PutSaved(43),
    PutText(44, &CallState::logonTimeText),
    PutSaved(45),
    PutSavedNumber(46),
    PutSavedNumber(47),
    PutSavedNumber(48),
    PutSavedNumber(49),
    PutSaved(50),
    PutSavedNumber(51),
    PutSavedNumber(52),
};

}  // namespace

void ReadDoorSys(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                 DropFileSaved& saved) {
  cs.dropFileKind = DropKind::DoorSys;
  static constexpr auto kTable = Split(kRead);
  ApplyLines(kTable, DropLines(lines, kMaxLines, true), moment, cs, saved);
  if (cs.logonTimeText.empty()) LogonFromClock(moment, cs);
}

std::string WriteDoorSys(const CallState& cs, const DropFileSaved& saved) {
  // Split runs at compile time, since kTable is constexpr, so the table is not built again for
  // each write.
  static constexpr auto kTable = Split(kWrite);
  return WriteLines(kTable, cs, saved);
}

}  // namespace bourse::door::dropfiles
