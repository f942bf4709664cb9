// Running the line tables of the text drop files.
#include "door/dropfiles/line_table.h"

#include "platform/text.h"

namespace bourse::door::dropfiles {

// Moves values between the lines of a text drop file and the call state by means of tables. Each
// RuleFields is paired by index with an action for reading or an OutValue for writing. Actions
// store through the rule's member pointer into cs, or into saved under the rule's line number,
// from where the writing side fetches it by the same number. DropLines gives an empty text for a
// line the file lacks, so actions need no length checks.
DropLines::DropLines(const std::vector<std::string>& raw, int maxLines, bool trim) {
  // A negative limit is made 0 before the cast; cast directly, it would become a huge size_t and
  // limit nothing.
  size_t n = std::min(raw.size(), static_cast<size_t>(maxLines < 0 ? 0 : maxLines));
  lines_.reserve(n);
  for (size_t i = 0; i < n; ++i) lines_.push_back(trim ? platform::Trim(raw[i]) : raw[i]);
}

// The returned reference points into this object and must not outlive it.
const std::string& DropLines::operator[](int n) const {
  if (n < 1 || n > size()) return empty_;
  return lines_[static_cast<size_t>(n - 1)];
}

void SaveText(const LineContext& c) {
  c.saved.lines[c.rule.line] = c.text;
}

void SaveNumber(const LineContext& c) {
  c.saved.numbers[c.rule.line] = platform::ToInt32(platform::NumericValue(c.text));
}

// The rule must name a text member, as the pointer is used without a test.
void StoreText(const LineContext& c) {
  c.cs.*c.rule.text = c.text;
}

void StoreNumber(const LineContext& c) {
  double v = platform::NumericValue(c.text);
  if (c.rule.int16) c.cs.*c.rule.int16 = platform::ToInt16(v);
  if (c.rule.int32) c.cs.*c.rule.int32 = platform::ToInt32(v);
}

void StoreMinutes(const LineContext& c) {
  // A number too large for a double arrives as infinity and so comes out as kMostMinutesLeft.
  c.cs.*c.rule.int16 = MinutesLeft(platform::NumericValueOrInfinity(c.text));
}

void StoreSwitch(const LineContext& c) {
  c.cs.*c.rule.flag = IsYes(c.text);
}

void ApplyLineRules(std::span<const LineAction> actions, std::span<const RuleFields> fields,
                    const DropLines& lines, const Moment& moment, CallState& cs,
                    DropFileSaved& saved) {
  // Rules run in table order, so a later one can replace a field that an earlier one set. The loop
  // stops at the end of the shorter table.
  for (size_t i = 0; i < actions.size() && i < fields.size(); ++i) {
    actions[i](LineContext{fields[i], lines[fields[i].line], moment, cs, saved});
  }
}

std::string SavedLine(const DropFileSaved& saved, int line) {
  auto it = saved.lines.find(line);
  return it == saved.lines.end() ? std::string() : it->second;
}

int32_t SavedNumberOf(const DropFileSaved& saved, int line) {
  auto it = saved.numbers.find(line);
  return it == saved.numbers.end() ? 0 : it->second;
}

void LogonFromClock(const Moment& moment, CallState& cs) {
  // "14:05:09" is kept as "14:05", which makes logonMinute 845.
  cs.logonTimeText = Left(moment.timeText, 5);
  cs.logonMinute = MinuteOfDay(cs.logonTimeText);
}

std::string OutSavedText(const OutContext& c) {
  return SavedLine(c.saved, c.rule.line);
}

std::string OutSavedNumber(const OutContext& c) {
  return std::to_string(SavedNumberOf(c.saved, c.rule.line));
}

std::string OutFieldText(const OutContext& c) {
  return c.cs.*c.rule.text;
}

std::string OutFieldNumber(const OutContext& c) {
  // The int16 member is taken first, so int32 must be set when int16 is not.
  if (c.rule.int16) return std::to_string(c.cs.*c.rule.int16);
  return std::to_string(c.cs.*c.rule.int32);
}

std::string OutSwitch(const OutContext& c) {
  // Reading takes only "Y" as true, so any other text in the file goes back as "N".
  return c.cs.*c.rule.flag ? "Y" : "N";
}

std::string WriteLineRules(std::span<const OutValue> values, std::span<const RuleFields> fields,
                           const CallState& cs, const DropFileSaved& saved) {
  std::string out;
  for (size_t i = 0; i < values.size() && i < fields.size(); ++i) {
    const RuleFields& rule = fields[i];
    std::string line = values[i](OutContext{rule, cs, saved});
    // An empty line marked this way ends the file, and the rules after it are not written. Without
    // the mark an empty line still gets its line end, which keeps the later lines at their
    // numbers.
    if (rule.endsWhenEmpty && line.empty()) break;
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace bourse::door::dropfiles
