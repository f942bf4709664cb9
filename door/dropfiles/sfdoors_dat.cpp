// SFDOORS.DAT line by line. Line 16 goes back to the BBS exactly as read.
#include "door/dropfiles/sfdoors_dat.h"

#include "door/dropfiles/line_table.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

// Carries the 33 lines of SFDOORS.DAT into the call state and back through two rule tables, one
// for reading and one for writing. ReadSfdoorsDat first sets values from the clock and fixed
// defaults, then runs the table, whose rules may replace them. Lines the door has no field for
// travel through DropFileSaved under their line number. Texts and numbers are kept there in
// separate maps, so a line saved as a number must also be written as one.
constexpr int kMaxLines = 33;

bool IsTrue(const std::string& text) {
  return platform::Capitals(text) == "TRUE";
}

// A speed whose value is 0 becomes "LOCAL", which the write table turns back into "0"; any other
// line is kept as text.
void Speed(const LineContext& c) {
  c.cs.connectText = platform::NumericValue(c.text) == 0 ? "LOCAL" : c.text;
}

void Ansi(const LineContext& c) {
  SaveText(c);
  if (IsTrue(c.text)) {
    c.cs.ansi = true;
    c.cs.colour = true;
  }
}

// Seconds since midnight as hours:minutes, each a plain number (3600 gives 1:0).
void LogonSeconds(const LineContext& c) {
  // Must come first: the number is fetched back from the saved values just below. 45296 seconds
  // give 12 hours and 2096 seconds over, so 12:34; minutes get no leading zero, so 3900 gives 1:5.
  SaveNumber(c);
  int32_t seconds = SavedNumberOf(c.saved, c.rule.line);
  c.cs.logonTimeText = std::to_string(seconds / 3600) + ":" + std::to_string(seconds % 3600 / 60);
}

void SaveUnlessEmpty(const LineContext& c) {
  if (!c.text.empty()) SaveText(c);
}

constexpr LineRule kRead[] = {
    Number(1, &CallState::userRecord),
    Text(2, &CallState::userName),
    Saved(3),
    Text(4, &CallState::firstName),
    Custom(5, Speed),
    Number(6, &CallState::comPort),
    Minutes(7, &CallState::minutesAllowed),
    SavedNumber(8),
    Saved(9),
    Custom(10, Ansi),
    Number(11, &CallState::securityLevel),
    Number(12, &CallState::uploads),
    Number(13, &CallState::downloads),
    SavedNumber(14),
    Custom(15, LogonSeconds),
    Saved(16),
    Saved(17),
    Saved(18),
    Saved(19),
    Saved(20),
    Custom(21,
           [](const LineContext& c) {
             // Only ever turns the switch on; the write table then puts TRUE or FALSE from the
             // switch, not the text that was read.
             if (IsTrue(c.text)) c.cs.errorCorrecting = true;
           }),
    Saved(22),
    Saved(23),
    Number(24, &CallState::nodeNumber),
    SavedNumber(25),
    SavedNumber(26),
    SavedNumber(27),
    SavedNumber(28),
    SavedNumber(29),
    SavedNumber(30),
    Saved(31),
    Saved(32),
    Custom(33, SaveUnlessEmpty),
};

constexpr OutRule kWrite[] = {
    PutNumber(1, &CallState::userRecord),
    PutText(2, &CallState::userName),
    PutSaved(3),
    PutText(4, &CallState::firstName),
    PutCustom(5,
              [](const OutContext& c) {
                return c.cs.connectText == "LOCAL" ? std::string("0") : c.cs.connectText;
              }),
    PutNumber(6, &CallState::comPort),
    PutNumber(7, &CallState::minutesLeft),
    PutSavedNumber(8),
    PutSaved(9),
    PutSaved(10),
    PutNumber(11, &CallState::securityLevel),
    PutNumber(12, &CallState::uploads),
    PutNumber(13, &CallState::downloads),
    PutSavedNumber(14),
    PutSavedNumber(15),
    PutSaved(16),
    PutSaved(17),
    PutSaved(18),
    PutSaved(19),
    PutSaved(20),
    PutCustom(
        21,
        [](const OutContext& c) { return std::string(c.cs.errorCorrecting ? "TRUE" : "FALSE"); }),
    PutSaved(22),
    PutSaved(23),
    PutNumber(24, &CallState::nodeNumber),
    PutSavedNumber(25),
    PutSavedNumber(26),
    PutSavedNumber(27),
    PutSavedNumber(28),
    PutSavedNumber(29),
    PutSavedNumber(30),
    PutSaved(31),
    PutSaved(32),
    PutSavedUnlessEmpty(33),
};

}  // namespace

void ReadSfdoorsDat(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                    DropFileSaved& saved) {
  cs.dropFileKind = DropKind::SfdoorsDat;
  cs.localScreen = true;
  // Drops the century: a date text of 12-20-1994 gives "12-20-" and "94".
  cs.lastCallDate = Left(moment.dateText, 6) + Right(moment.dateText, 2);
  LogonFromClock(moment, cs);
  cs.timesOn = 1;
  static constexpr auto kTable = Split(kRead);
  ApplyLines(kTable, DropLines(lines, kMaxLines, true), moment, cs, saved);
}

std::string WriteSfdoorsDat(const CallState& cs, const DropFileSaved& saved) {
  static constexpr auto kTable = Split(kWrite);
  return WriteLines(kTable, cs, saved);
}

}  // namespace bourse::door::dropfiles
