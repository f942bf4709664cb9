// The line tables the text drop files are read and written by: a reader is a
// list of rules, one per line it takes (in the order they run), and a writer a
// list of rules, one per line it writes. A table is written as one list of
// rules; the program keeps it as two, made from it when it is compiled: the
// rules' functions, and their fields, which hold no address, so that the
// start of a position-independent program fixes up one address a rule and
// each node keeps no copy of the fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "door/call_state.h"
#include "door/dropfiles/drop_text.h"
#include "door/dropfiles/saved_values.h"

namespace bourse::door::dropfiles {

// A drop file's lines as a reader sees them: at most maxLines, trimmed unless
// the format keeps its blanks, and every line past the end empty.
class DropLines {
 public:
  DropLines(const std::vector<std::string>& raw, int maxLines, bool trim);
  // Line n (1-based); empty when the file has no such line.
  const std::string& operator[](int n) const;
  int size() const { return static_cast<int>(lines_.size()); }

 private:
  std::vector<std::string> lines_;
  std::string empty_;
};

// What a rule holds besides its function: the line it takes or writes, the
// field it fills or writes from, when it has one, and for a writer whether
// the file ends before the line when the line comes out empty.
struct RuleFields {
  int line = 0;
  std::string CallState::*text = nullptr;
  int16_t CallState::*int16 = nullptr;
  int32_t CallState::*int32 = nullptr;
  MinusOneFlag CallState::*flag = nullptr;
  bool endsWhenEmpty = false;
};

struct LineContext {
  const RuleFields& rule;
  const std::string& text;
  const Moment& moment;
  CallState& cs;
  DropFileSaved& saved;
};

using LineAction = void (*)(const LineContext&);

struct LineRule {
  LineAction action = nullptr;
  RuleFields fields;
};

// Generic rules: keep the line as read, keep its numeric value, copy the line
// into a text field, store its numeric value into a number field, set a
// switch when the line is "Y".
void SaveText(const LineContext& c);
void SaveNumber(const LineContext& c);
void StoreText(const LineContext& c);
void StoreNumber(const LineContext& c);
void StoreSwitch(const LineContext& c);
// The line as a time left in minutes (MinutesLeft).
void StoreMinutes(const LineContext& c);

constexpr LineRule Saved(int line) {
  return {&SaveText, {line}};
}
constexpr LineRule SavedNumber(int line) {
  return {&SaveNumber, {line}};
}
constexpr LineRule Text(int line, std::string CallState::*field) {
  return {&StoreText, {line, field}};
}
constexpr LineRule Number(int line, int16_t CallState::*field) {
  return {&StoreNumber, {line, nullptr, field}};
}
constexpr LineRule Number(int line, int32_t CallState::*field) {
  return {&StoreNumber, {line, nullptr, nullptr, field}};
}
constexpr LineRule Minutes(int line, int16_t CallState::*field) {
  return {&StoreMinutes, {line, nullptr, field}};
}
constexpr LineRule Switch(int line, MinusOneFlag CallState::*field) {
  return {&StoreSwitch, {line, nullptr, nullptr, nullptr, field}};
}
constexpr LineRule Custom(int line, LineAction action) {
  return {action, {line}};
}

// A table kept as its rules' functions and their fields, each in a list of
// its own, made from the table when the program is compiled (the table
// itself is never kept). A reader or writer holds its own in a static
// constant: `static constexpr auto kTable = Split(kRead);`.
template <typename Function, size_t N>
struct SplitTable {
  std::array<Function, N> functions{};
  std::array<RuleFields, N> fields{};
};
template <typename Rule, size_t N>
constexpr auto Split(const Rule (&rules)[N]) {
  SplitTable<decltype(Rule::action), N> table;
  for (size_t i = 0; i < N; ++i) {
    table.functions[i] = rules[i].action;
    table.fields[i] = rules[i].fields;
  }
  return table;
}

// Runs each rule in turn: its function on its line.
void ApplyLineRules(std::span<const LineAction> actions, std::span<const RuleFields> fields,
                    const DropLines& lines, const Moment& moment, CallState& cs,
                    DropFileSaved& saved);
template <size_t N>
void ApplyLines(const SplitTable<LineAction, N>& table, const DropLines& lines,
                const Moment& moment, CallState& cs, DropFileSaved& saved) {
  ApplyLineRules(table.functions, table.fields, lines, moment, cs, saved);
}

// The saved values, empty text or 0 when the reader kept nothing for the line.
std::string SavedLine(const DropFileSaved& saved, int line);
int32_t SavedNumberOf(const DropFileSaved& saved, int line);
// Logon time and minute from the clock: the first five characters of the time text.
void LogonFromClock(const Moment& moment, CallState& cs);

struct OutContext {
  const RuleFields& rule;
  const CallState& cs;
  const DropFileSaved& saved;
};

using OutValue = std::string (*)(const OutContext&);

struct OutRule {
  OutValue action = nullptr;
  RuleFields fields;
};

std::string OutSavedText(const OutContext& c);
std::string OutSavedNumber(const OutContext& c);
std::string OutFieldText(const OutContext& c);
std::string OutFieldNumber(const OutContext& c);
// "Y" for a switch that is on, else "N".
std::string OutSwitch(const OutContext& c);

constexpr OutRule PutSwitch(int line, MinusOneFlag CallState::*field) {
  return {&OutSwitch, {line, nullptr, nullptr, nullptr, field}};
}
constexpr OutRule PutSaved(int line) {
  return {&OutSavedText, {line}};
}
constexpr OutRule PutSavedNumber(int line) {
  return {&OutSavedNumber, {line}};
}
constexpr OutRule PutSavedUnlessEmpty(int line) {
  return {&OutSavedText, {line, nullptr, nullptr, nullptr, nullptr, true}};
}
constexpr OutRule PutText(int line, std::string CallState::*field) {
  return {&OutFieldText, {line, field}};
}
constexpr OutRule PutNumber(int line, int16_t CallState::*field) {
  return {&OutFieldNumber, {line, nullptr, field}};
}
constexpr OutRule PutNumber(int line, int32_t CallState::*field) {
  return {&OutFieldNumber, {line, nullptr, nullptr, field}};
}
constexpr OutRule PutCustom(int line, OutValue value) {
  return {value, {line}};
}

// The file's content: each written line ended by CR LF.
std::string WriteLineRules(std::span<const OutValue> values, std::span<const RuleFields> fields,
                           const CallState& cs, const DropFileSaved& saved);
template <size_t N>
std::string WriteLines(const SplitTable<OutValue, N>& table, const CallState& cs,
                       const DropFileSaved& saved) {
  return WriteLineRules(table.functions, table.fields, cs, saved);
}

}  // namespace bourse::door::dropfiles
