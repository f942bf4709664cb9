// Substrings, minutes of the day and path ends for the drop-file formats.
#include "door/dropfiles/drop_text.h"

#include <cmath>

#include "platform/text.h"

namespace bourse::door::dropfiles {

// Cuts and cleans the texts that the drop-file readers and writers work with. Positions count from
// 1, as the formats are described, and are shifted to the 0-based string_view here; a position
// outside the text gives an empty result and not an exception. The other functions build on these
// cuts or prepare whole lines, minutes and names before a visit uses them.
std::string Mid(std::string_view text, size_t pos, size_t len) {
  if (pos < 1 || pos > text.size()) return "";
  return std::string(text.substr(pos - 1, len));
}

std::string Left(std::string_view text, size_t len) {
  return std::string(text.substr(0, len));
}

std::string Right(std::string_view text, size_t len) {
  if (len >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - len));
}

int16_t MinuteOfDay(std::string_view text) {
  // "14:05" gives 14 * 60 + 5 = 845. The character at position 3 is skipped, whatever it is.
  double hours = platform::NumericValue(Mid(text, 1, 2));
  double minutes = platform::NumericValue(Mid(text, 4, 2));
  return platform::ToInt16(hours * 60 + minutes);
}

std::string ReplaceEnd(std::string_view text, size_t n, std::string_view with) {
  size_t keep = text.size() > n ? text.size() - n : 0;
  return std::string(text.substr(0, keep)) + std::string(with);
}

size_t BlankFrom(std::string_view text, size_t from) {
  if (from < 1) from = 1;
  if (from > text.size()) return 0;
  size_t at = text.find(' ', from - 1);
  // In "AB CD" a search from 1 returns 3, and one from 4 returns 0.
  return at == std::string_view::npos ? 0 : at + 1;
}

bool IsYes(std::string_view text) {
  return text == "Y";
}

std::string FirstWord(std::string_view text) {
  return std::string(text.substr(0, text.find(' ')));
}

std::string Fixed(std::string_view text, size_t n) {
  std::string out(text.substr(0, n));
  out.resize(n, ' ');
  return out;
}

std::vector<std::string> BeforeEndOfFileMark(std::vector<std::string> lines) {
  constexpr char kEndOfFile = 26;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t mark = lines[i].find(kEndOfFile);
    if (mark == std::string::npos) continue;
    lines[i].resize(mark);
    // Text before the mark on its line is kept; a mark at the start of a line drops that line too,
    // so no empty line is added.
    lines.resize(lines[i].empty() ? i : i + 1);
    break;
  }
  return lines;
}

std::string ShownText(std::string_view text) {
  return platform::ControlsAsQuestionMarks(text);
}

int16_t MinutesLeft(double minutes) {
  // NaN compares false with everything, so it needs a test of its own to reach the cap.
  if (std::isnan(minutes) || minutes > kMostMinutesLeft) return kMostMinutesLeft;
  return platform::ToInt16(minutes);
}

std::string CallerNameText(std::string_view text) {
  // The cut comes before the trim, so a blank left at byte 40 is removed as well.
  return platform::TrimRight(ShownText(text.substr(0, kLongestName)));
}

}  // namespace bourse::door::dropfiles
