// DORINFOx.DEF line by line; the node is the digit in the file's name.
#include "door/dropfiles/dorinfo_def.h"

#include "door/dropfiles/line_table.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

// Reads DORINFOx.DEF into CallState and DropFileSaved and writes it back from them. The file holds
// less than the game needs, so ReadDorinfoDef adds the rest after the rules have run: the node
// from the path, the logon from the clock and fixed values for others.
constexpr int kMaxLines = 13;

void Baud(const LineContext& c) {
  SaveText(c);
  size_t blank = c.text.find(' ');
  // "2400 BAUD,N,8,1" gives "2400". Without a blank in the line connectText stays as it was; the
  // whole line is saved either way.
  if (blank != std::string::npos) c.cs.connectText = c.text.substr(0, blank);
}

void Port(const LineContext& c) {
  c.saved.portText = c.text;
  const std::string& t = c.text;
  if (t == "COM0") {
    c.cs.dropFileSaysLocal = true;
    c.cs.comPort = 1;
    c.cs.connectText = "LOCAL";
  } else if (t.size() == 4 && t.starts_with("COM") && t[3] >= '1' && t[3] <= '4') {
    c.cs.dropFileSaysLocal = false;
    c.cs.comPort = static_cast<int16_t>(t[3] - '0');
  } else {
    // An unknown port text falls back to port 1 and leaves the local flag and the speed untouched.
    c.cs.comPort = 1;
  }
}

void LastName(const LineContext& c) {
  c.cs.lastName = c.text;
  c.cs.userName = c.cs.firstName + " " + c.cs.lastName;
}

void Graphics(const LineContext& c) {
  c.saved.graphicsText = c.text;
  c.cs.colour = c.text != "0";
}

// The baud line runs before the port line, so that COM0 wins.
constexpr LineRule kRead[] = {
    Saved(1),
    Saved(2),
    Saved(3),
    Custom(5, Baud),
    Custom(4, Port),
    Saved(6),
    Text(7, &CallState::firstName),
    Custom(8, LastName),
    Saved(9),
    Custom(10, Graphics),
    Number(11, &CallState::securityLevel),
    Minutes(12, &CallState::minutesAllowed),
    Saved(13),
};

// A number with one blank before it when it is 0 or more.
std::string SignedNumber(int32_t value) {
  // 45 becomes " 45" and -5 stays "-5".
  std::string text = value >= 0 ? " " : "";
  text += std::to_string(value);
  return text;
}

constexpr OutRule kWrite[] = {
    PutCustom(1, [](const OutContext& c) { return platform::Trim(SavedLine(c.saved, 1)); }),
    PutSaved(2),
    PutSaved(3),
    PutCustom(4,
              [](const OutContext& c) {
                // A visit that is local goes back as COM0, even when the file named another port.
                return c.cs.line.LocalOnly() ? std::string("COM0") : c.saved.portText;
              }),
    PutSaved(5),
    PutSaved(6),
    PutText(7, &CallState::firstName),
    PutText(8, &CallState::lastName),
    PutSaved(9),
    PutCustom(10, [](const OutContext& c) { return c.saved.graphicsText; }),
    PutCustom(11, [](const OutContext& c) { return SignedNumber(c.cs.securityLevel); }),
    PutCustom(12, [](const OutContext& c) { return SignedNumber(c.cs.minutesLeft); }),
    PutSavedUnlessEmpty(13),
};

}  // namespace

void ReadDorinfoDef(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                    DropFileSaved& saved) {
  cs.dropFileKind = DropKind::DorinfoDef;
  static constexpr auto kTable = Split(kRead);
  ApplyLines(kTable, DropLines(lines, kMaxLines, true), moment, cs, saved);
  // The last 12 characters of the path are the file's name: in "DORINFO3.DEF" the eighth is "3",
  // so the node is 3. A result below 1 becomes node 1.
  int16_t node = platform::ToInt16(platform::NumericValue(Mid(Right(cs.dropFilePath, 12), 8, 1)));
  cs.nodeNumber = node < 1 ? 1 : node;
  cs.localScreen = true;
  // Copied after the rules, when the baud and port lines have settled connectText; a local call
  // gets "LOCAL" here too.
  cs.lockedSpeed = cs.connectText;
  LogonFromClock(moment, cs);
  cs.timesOn = 1;
  cs.lastCallDate = "01-01-80";
}

std::string WriteDorinfoDef(const CallState& cs, const DropFileSaved& saved) {
  static constexpr auto kTable = Split(kWrite);
  return WriteLines(kTable, cs, saved);
}

}  // namespace bourse::door::dropfiles
