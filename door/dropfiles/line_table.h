// The line tables the text drop files are read and written by: a reader is a
// list of rules, one per line it takes (in the order they run), and a writer a
// list of rules, one per line it writes.
#pragma once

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

struct LineRule;

struct LineContext {
  const LineRule& rule;
  const std::string& text;
  const Moment& moment;
  CallState& cs;
  DropFileSaved& saved;
};

using LineAction = void (*)(const LineContext&);

struct LineRule {
  int line = 0;
  LineAction action = nullptr;
  std::string CallState::*text = nullptr;
  int16_t CallState::*int16 = nullptr;
  int32_t CallState::*int32 = nullptr;
  MinusOneFlag CallState::*flag = nullptr;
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
  return {line, &SaveText};
}
constexpr LineRule SavedNumber(int line) {
  return {line, &SaveNumber};
}
constexpr LineRule Text(int line, std::string CallState::*field) {
  return {line, &StoreText, field};
}
constexpr LineRule Number(int line, int16_t CallState::*field) {
  return {line, &StoreNumber, nullptr, field};
}
constexpr LineRule Number(int line, int32_t CallState::*field) {
  return {line, &StoreNumber, nullptr, nullptr, field};
}
constexpr LineRule Minutes(int line, int16_t CallState::*field) {
  return {line, &StoreMinutes, nullptr, field};
}
constexpr LineRule Switch(int line, MinusOneFlag CallState::*field) {
  return {line, &StoreSwitch, nullptr, nullptr, nullptr, field};
}
constexpr LineRule Custom(int line, LineAction action) {
  return {line, action};
}

void ApplyLines(std::span<const LineRule> rules, const DropLines& lines, const Moment& moment,
                CallState& cs, DropFileSaved& saved);

// The saved values, empty text or 0 when the reader kept nothing for the line.
std::string SavedLine(const DropFileSaved& saved, int line);
int32_t SavedNumberOf(const DropFileSaved& saved, int line);
// Logon time and minute from the clock: the first five characters of the time text.
void LogonFromClock(const Moment& moment, CallState& cs);

struct OutRule;

struct OutContext {
  const OutRule& rule;
  const CallState& cs;
  const DropFileSaved& saved;
};

using OutValue = std::string (*)(const OutContext&);

struct OutRule {
  int line = 0;
  OutValue value = nullptr;
  std::string CallState::*text = nullptr;
  int16_t CallState::*int16 = nullptr;
  int32_t CallState::*int32 = nullptr;
  MinusOneFlag CallState::*flag = nullptr;
  // When the line comes out empty the file ends before it.
  bool endsWhenEmpty = false;
};

std::string OutSavedText(const OutContext& c);
std::string OutSavedNumber(const OutContext& c);
std::string OutFieldText(const OutContext& c);
std::string OutFieldNumber(const OutContext& c);
// "Y" for a switch that is on, else "N".
std::string OutSwitch(const OutContext& c);

constexpr OutRule PutSwitch(int line, MinusOneFlag CallState::*field) {
  return {line, &OutSwitch, nullptr, nullptr, nullptr, field};
}
constexpr OutRule PutSaved(int line) {
  return {line, &OutSavedText};
}
constexpr OutRule PutSavedNumber(int line) {
  return {line, &OutSavedNumber};
}
constexpr OutRule PutSavedUnlessEmpty(int line) {
  return {line, &OutSavedText, nullptr, nullptr, nullptr, nullptr, true};
}
constexpr OutRule PutText(int line, std::string CallState::*field) {
  return {line, &OutFieldText, field};
}
constexpr OutRule PutNumber(int line, int16_t CallState::*field) {
  return {line, &OutFieldNumber, nullptr, field};
}
constexpr OutRule PutNumber(int line, int32_t CallState::*field) {
  return {line, &OutFieldNumber, nullptr, nullptr, field};
}
constexpr OutRule PutCustom(int line, OutValue value) {
  return {line, value};
}

// The file's content: each written line ended by CR LF.
std::string WriteLines(std::span<const OutRule> rules, const CallState& cs,
                       const DropFileSaved& saved);

}  // namespace bourse::door::dropfiles
