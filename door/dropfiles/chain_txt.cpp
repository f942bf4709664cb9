// CHAIN.TXT line by line.
#include "door/dropfiles/chain_txt.h"

#include <cmath>

#include "door/dropfiles/line_table.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

// Fills CallState from the few lines of CHAIN.TXT that the game uses, through a table of rules
// keyed by line number. Times arrive in seconds and are turned into whole minutes on the way; node
// and local screen are set to fixed values after the rules.
constexpr int kMaxLines = 29;

// Seconds as whole minutes: rounded to a whole second, the remainder dropped.
int16_t WholeMinutes(const std::string& seconds) {
  const double s = platform::NumericValueOrInfinity(seconds);
  // 3599.6 rounds to 3600 and gives 60 minutes, while 3599 gives 59. A value that is not finite
  // skips the rounding and goes to MinutesLeft as it is.
  return MinutesLeft(std::isfinite(s) ? static_cast<double>(platform::RoundHalfEven(s) / 60) : s);
}

constexpr LineRule kRead[] = {
    Text(3, &CallState::userName),
    Text(8, &CallState::lastCallDate),
    Number(11, &CallState::securityLevel),
    Custom(14,
           [](const LineContext& c) {
             // Only ever turns colour on; a line without a "1" leaves the flag alone.
             if (platform::Contains(c.text, "1")) c.cs.colour = true;
           }),
    Custom(
        15,
        [](const LineContext& c) { c.cs.dropFileSaysLocal = platform::NumericValue(c.text) != 1; }),
    Custom(16, [](const LineContext& c) { c.cs.minutesAllowed = WholeMinutes(c.text); }),
    Custom(20,
           [](const LineContext& c) {
             c.cs.connectText = platform::Contains(c.text, "KB") ? "LOCAL" : platform::Trim(c.text);
           }),
    Number(21, &CallState::comPort),
    Custom(25, [](const LineContext& c) { c.cs.minutesOn = WholeMinutes(c.text); }),
    Number(27, &CallState::uploads),
    Number(29, &CallState::downloads),
};

}  // namespace

void ReadChainTxt(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                  DropFileSaved& saved) {
  cs.dropFileKind = DropKind::ChainTxt;
  static constexpr auto kTable = Split(kRead);
  ApplyLines(kTable, DropLines(lines, kMaxLines, true), moment, cs, saved);
  cs.localScreen = true;
  cs.nodeNumber = 1;
}

}  // namespace bourse::door::dropfiles
