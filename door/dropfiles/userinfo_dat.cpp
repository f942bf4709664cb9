// USERINFO.DAT line by line: its values replace those of the DOOR.SYS read before it.
#include "door/dropfiles/userinfo_dat.h"

#include "door/dropfiles/line_table.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

constexpr int kMaxLines = 19;

constexpr LineRule kRead[] = {
    Text(1, &CallState::userName),
    Text(2, &CallState::connectText),
    Custom(4, [](const LineContext& c) { c.saved.lines[39] = c.text; }),
    Switch(5, &CallState::errorCorrecting),
    Custom(6,
           [](const LineContext& c) {
             // The first five characters drop any seconds: "23:15:07" gives "23:15". The minute is
             // worked out from this text, so it has to be set second.
             c.cs.logonTimeText = platform::Trim(Left(c.text, 5));
             c.cs.logonMinute = MinuteOfDay(c.cs.logonTimeText);
           }),
    Minutes(8, &CallState::minutesAllowed),
    Custom(15, [](const LineContext& c) { c.saved.lines[36] = c.text; }),
    Custom(19, [](const LineContext& c) { c.saved.lines[43] = platform::Trim(c.text); }),
};

}  // namespace

void ReadUserinfoDat(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                     DropFileSaved& saved) {
  cs.dropFileKind = DropKind::UserinfoDat;
  static constexpr auto kTable = Split(kRead);
  ApplyLines(kTable, DropLines(lines, kMaxLines, true), moment, cs, saved);
}

}  // namespace bourse::door::dropfiles
