// The operator tools' console: printing, colours, positions and line input.
#include "tools/console_io.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/stop_signals.h"
#include "platform/text.h"

namespace bourse::tools {

namespace {

// The SGR sequence for each PC foreground colour on black.
constexpr std::array<const char*, 16> kColourSequences = {
    "\x1b[0;30;40m", "\x1b[0;34;40m", "\x1b[0;32;40m", "\x1b[0;36;40m",
    "\x1b[0;31;40m", "\x1b[0;35;40m", "\x1b[0;33;40m", "\x1b[0;37;40m",
    "\x1b[1;30;40m", "\x1b[1;34;40m", "\x1b[1;32;40m", "\x1b[1;36;40m",
    "\x1b[1;31;40m", "\x1b[1;35;40m", "\x1b[1;33;40m", "\x1b[1;37;40m",
};

}  // namespace

// An empty line gives an empty text, not a refusal. Quotes count only when the first character is
// one: "Smith, Jr" in quotes gives Smith, Jr, the same without quotes is refused, and a later
// quote in unquoted text is kept as it stands.
std::optional<std::string> ParseTextAnswer(std::string_view line) {
  std::string text = platform::Trim(line);
  if (text.empty() || text.front() != '"') {
    if (text.find(',') != std::string::npos) return std::nullopt;
    return text;
  }
  size_t close = text.find('"', 1);
  if (close == std::string::npos) return text.substr(1);  // the line end closes the quote
  if (!platform::Trim(std::string_view(text).substr(close + 1)).empty()) return std::nullopt;
  return text.substr(1, close - 1);
}

std::optional<double> ParseNumberAnswer(std::string_view line) {
  if (!platform::IsNumber(line)) return std::nullopt;
  // A number too large for any field (1E999) does not fit; the numeric value
  // alone would read it as 0.
  const double value = platform::NumericValueOrInfinity(line);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

ToolConsole::ToolConsole(std::istream& in, std::ostream& out, ConsoleStyle style)
    : in_(in), out_(out), style_(style) {}

// Adds the byte count to the column, so text passed here must hold no line break. Escape sequences
// go straight to out_ because they take up no columns.
void ToolConsole::Write(std::string_view bytes) {
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  col_ += static_cast<int>(bytes.size());
}

void ToolConsole::EndLine() {
  out_.put('\n');
  ++row_;
  col_ = 1;
}

// Without a terminal this only finishes a line left open; at column 1 it prints nothing. Setting
// the position back to 1,1 is what lets PrintAt count rows afresh.
void ToolConsole::ClearScreen() {
  if (style_.terminalOutput) {
    out_ << "\x1b[2J\x1b[H";
  } else if (col_ != 1) {
    out_.put('\n');
  }
  row_ = 1;
  col_ = 1;
}

// A number outside 0 to 15 falls back to 15. Colour 9, for example, sends 1;34;40.
void ToolConsole::SetColour(int fg) {
  if (!style_.terminalOutput) return;
  out_ << kColourSequences[static_cast<size_t>(fg >= 0 && fg < 16 ? fg : 15)];
  coloured_ = true;
}

void ToolConsole::PrintLine(std::string_view text) {
  Write(text);
  EndLine();
}

// Without a terminal the position can only move forward: from 1,1 a text at row 2, column 24 gets
// one line break and 23 blanks. If the place is already passed, the text follows where the output
// stands.
void ToolConsole::PrintAt(int row, int col, std::string_view text) {
  if (style_.terminalOutput) {
    out_ << "\x1b[" << row << ';' << col << 'H';
    row_ = row;
    col_ = col;
  } else {
    while (row_ < row) EndLine();
    if (col_ < col) Write(std::string(static_cast<size_t>(col - col_), ' '));
  }
  Write(text);
}

std::optional<std::string> ToolConsole::ReadLine() {
  // A stop signal (SIGTERM, SIGINT, ...) ends the input: the tool stops after
  // its last complete step, and a line cut short by the signal is no answer.
  if (platform::StopSignals::Seen() != 0) return std::nullopt;
  std::string line;
  bool any = false;
  for (int c = in_.get(); c != std::char_traits<char>::eof(); c = in_.get()) {
    any = true;
    if (c == '\n') break;
    // Characters past the limit are still read up to the line break, or they would turn up as the
    // next answer.
    if (line.size() < kMaxAnswerLength) line.push_back(static_cast<char>(c));
  }
  // The second look at the signal catches one that came during the read. A bare Enter sets any and
  // gives an empty line, while a last line without a break still counts.
  if (!any || platform::StopSignals::Seen() != 0) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> ToolConsole::Prompt(std::string_view prompt) {
  Write(prompt);
  // The prompt has no line break, so it must be flushed to be visible while the read waits.
  out_.flush();
  std::optional<std::string> line = ReadLine();
  // A keyboard that echoes has moved to the next line with the Enter.
  if (style_.echoedInput && line) {
    ++row_;
    col_ = 1;
  } else {
    EndLine();
  }
  return line;
}

std::string ToolConsole::ReadText(std::string_view prompt) {
  return ReadTextAnswer(prompt, std::nullopt);
}

std::string ToolConsole::ReadNumberText(std::string_view prompt, double limit) {
  return ReadNumberAnswer(prompt, limit, std::nullopt);
}

std::string ToolConsole::ReadTextOr(std::string_view prompt, const std::string& current) {
  return ReadTextAnswer(prompt, current);
}

std::string ToolConsole::ReadNumberTextOr(std::string_view prompt, double limit,
                                          const std::string& current) {
  return ReadNumberAnswer(prompt, limit, current);
}

std::string ToolConsole::ReadTextAnswer(std::string_view prompt,
                                        const std::optional<std::string>& keep) {
  for (;;) {
    std::optional<std::string> line = Prompt(prompt);
    if (!line) throw InputEnded();
    // This comes before the parsing, so blanks keep the current value, while a typed "" is not
    // blank and goes on to become an empty text.
    if (keep && platform::Trim(*line).empty()) return *keep;
    if (std::optional<std::string> answer = ParseTextAnswer(*line)) return *answer;
    PrintLine(kRedoMessage);
  }
}

std::string ToolConsole::ReadNumberAnswer(std::string_view prompt, double limit,
                                          const std::optional<std::string>& keep) {
  for (;;) {
    std::optional<std::string> line = Prompt(prompt);
    if (!line) throw InputEnded();
    if (keep && platform::Trim(*line).empty()) return *keep;
    std::optional<double> answer = ParseNumberAnswer(*line);
    // The limit itself fits, with either sign. The typed text is returned and not the number, so
    // 2500.5 reaches the file exactly as entered.
    if (answer && std::fabs(*answer) <= limit) return platform::Trim(*line);
    PrintLine(kRedoMessage);
  }
}

double ToolConsole::ReadNumber(std::string_view prompt, double limit) {
  return platform::NumericValue(ReadNumberText(prompt, limit));
}

// The reset is sent only if a colour was set, which keeps plain output free of escape sequences.
void ToolConsole::Finish() {
  if (coloured_) out_ << "\x1b[0m";
  out_.flush();
}

}  // namespace bourse::tools
