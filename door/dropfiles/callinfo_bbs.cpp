// CALLINFO.BBS line by line, with its table of speed codes.
#include "door/dropfiles/callinfo_bbs.h"

#include <algorithm>
#include <string_view>

#include "door/dropfiles/line_table.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

// Turns the lines of CALLINFO.BBS into the caller's CallState and builds the file's text again for
// the write-back. Both ways run from a table of rules keyed by line number: a rule fills a
// CallState field, keeps the raw text in DropFileSaved, or does both. The reader's helpers
// translate speed codes, dates and port names, and the writer can only give back unchanged what
// the reader saved. WriteCallinfoBbs therefore needs the DropFileSaved that ReadCallinfoBbs
// filled.
constexpr int kMaxLines = 36;

struct SpeedCode {
  std::string_view code;
  std::string_view speed;
};

constexpr SpeedCode kSpeedCodes[] = {
    {"0", "2400"}, {"1", "300"}, {"2", "1200"}, {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"},
};

void SetLocal(CallState& cs) {
  cs.connectText = "LOCAL";
  cs.dropFileSaysLocal = true;
}

void Speed(const LineContext& c) {
  c.saved.lines[c.rule.line] = c.text;
  auto it = std::find_if(std::begin(kSpeedCodes), std::end(kSpeedCodes),
                         [&](const SpeedCode& s) { return s.code == c.text; });
  // Code "3" becomes "9600" and "5" becomes "LOCAL"; a text outside the table is kept as the speed
  // itself.
  c.cs.connectText = it == std::end(kSpeedCodes) ? c.text : std::string(it->speed);
  if (c.cs.connectText == "LOCAL") c.cs.dropFileSaysLocal = true;
}

void Graphics(const LineContext& c) {
  c.saved.graphicsText = c.text;
  c.cs.colour = c.text == "COLOR";
}

void LogonTime(const LineContext& c) {
  SaveText(c);
  // Only the first five characters count as the time, while SaveText has kept the whole line for
  // the write-back.
  c.cs.logonTimeText = platform::Trim(Left(c.text, 5));
  c.cs.logonMinute = MinuteOfDay(c.cs.logonTimeText);
}

void LastDate(const LineContext& c) {
  SaveText(c);
  std::string date = Left(c.text, 8);
  std::replace(date.begin(), date.end(), '/', '-');
  c.cs.lastCallDate = date;
}

void LocalWord(const LineContext& c) {
  SaveText(c);
  // Any other word leaves the call as the earlier lines set it, so this line can make a call local
  // but never remote.
  if (platform::Capitals(platform::Trim(c.text)) == "LOCAL") SetLocal(c.cs);
}

void Port(const LineContext& c) {
  c.saved.portText = c.text;
  const std::string& t = c.text;
  // Takes COM1 to COM4 with or without a colon, so "COM2:" gives port 2. The length is tested
  // first because t[3] and t[4] are read after it.
  bool known = t.size() >= 4 && t.size() <= 5 && t.starts_with("COM") && t[3] >= '1' &&
               t[3] <= '4' && (t.size() == 4 || t[4] == ':');
  if (known) {
    c.cs.comPort = static_cast<int16_t>(t[3] - '0');
  } else {
    c.cs.comPort = 0;
    SetLocal(c.cs);
  }
}

void SaveUnlessEmpty(const LineContext& c) {
  if (!c.text.empty()) SaveText(c);
}

void LockedSpeed(const LineContext& c) {
  if (!c.text.empty()) c.cs.lockedSpeed = c.text;
}

void ModemType(const LineContext& c) {
  // An empty line leaves both the saved text and errorCorrecting as they were.
  if (c.text.empty()) return;
  SaveText(c);
  if (platform::Contains(c.text, "MNP")) c.cs.errorCorrecting = true;
}

void Node(const LineContext& c) {
  // Keeps the node 1 that ReadCallinfoBbs sets before the rules run; a number of 0 or less becomes
  // 1 as well.
  if (c.text.empty()) return;
  int16_t node = platform::ToInt16(platform::NumericValue(c.text));
  c.cs.nodeNumber = node <= 0 ? 1 : node;
}

constexpr LineRule kRead[] = {
    Text(1, &CallState::userName),
    Custom(2, Speed),
    Saved(3),
    Number(4, &CallState::securityLevel),
    Minutes(5, &CallState::minutesAllowed),
    Custom(6, Graphics),
    Saved(7),
    Number(8, &CallState::userRecord),
    Number(9, &CallState::minutesOn),
    Saved(10),
    Custom(11, LogonTime),
    Saved(12),
    SavedNumber(13),
    SavedNumber(14),
    SavedNumber(15),
    SavedNumber(16),
    Saved(17),
    Custom(18, LastDate),
    Saved(19),
    Saved(20),
    Saved(21),
    Number(22, &CallState::timesOn),
    SavedNumber(23),
    Saved(24),
    Number(25, &CallState::uploads),
    Number(26, &CallState::downloads),
    Saved(27),
    Custom(28, LocalWord),
    Custom(29, Port),
    Saved(30),
    Custom(31, LockedSpeed),
    Custom(32, SaveUnlessEmpty),
    Custom(33, ModemType),
    Custom(34, SaveUnlessEmpty),
    Custom(35, Node),
    Custom(36, SaveUnlessEmpty),
};

// A speed outside the table goes back as line 2 was read.
std::string SpeedCodeOf(const OutContext& c) {
  for (const SpeedCode& s : kSpeedCodes) {
    if (s.speed == c.cs.connectText) return std::string(s.code);
  }
  return SavedLine(c.saved, 2);
}

constexpr OutRule kWrite[] = {
    PutText(1, &CallState::userName),
    PutCustom(2, SpeedCodeOf),
    PutSaved(3),
    PutNumber(4, &CallState::securityLevel),
    PutNumber(5, &CallState::minutesLeft),
    PutCustom(6, [](const OutContext& c) { return c.saved.graphicsText; }),
    PutSaved(7),
    PutNumber(8, &CallState::userRecord),
    PutNumber(9, &CallState::minutesOn),
    PutSaved(10),
    PutSaved(11),
    PutSaved(12),
    PutSavedNumber(13),
    PutSavedNumber(14),
    PutSavedNumber(15),
    PutSavedNumber(16),
    PutSaved(17),
    PutSaved(18),
    PutSaved(19),
    PutSaved(20),
    PutSaved(21),
    PutNumber(22, &CallState::timesOn),
    PutSavedNumber(23),
    PutSaved(24),
    PutNumber(25, &CallState::uploads),
    PutNumber(26, &CallState::downloads),
    PutSaved(27),
    PutSaved(28),
    PutCustom(29, [](const OutContext& c) { return c.saved.portText; }),
    PutSaved(30),
    PutText(31, &CallState::lockedSpeed),
    PutSaved(32),
    PutSaved(33),
    PutSaved(34),
    PutNumber(35, &CallState::nodeNumber),
    PutSaved(36),
};

}  // namespace

void ReadCallinfoBbs(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                     DropFileSaved& saved) {
  cs.dropFileKind = DropKind::CallinfoBbs;
  cs.nodeNumber = 1;
  static constexpr auto kTable = Split(kRead);
  ApplyLines(kTable, DropLines(lines, kMaxLines, true), moment, cs, saved);
  cs.localScreen = true;
}

std::string WriteCallinfoBbs(const CallState& cs, const DropFileSaved& saved) {
  static constexpr auto kTable = Split(kWrite);
  return WriteLines(kTable, cs, saved);
}

}  // namespace bourse::door::dropfiles
