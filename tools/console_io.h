// The operator tools' console: plain printing with colours as SGR sequences
// when the output is a terminal, positioned text drawn as plain lines when it
// is not, and line input with the re-entry rule for answers that do not fit.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bourse::tools {

// The keyboard was closed (Ctrl-D or the end of standard input): the tool
// ends at once, leaving every file as its last complete step wrote it.
class InputEnded : public std::runtime_error {
 public:
  InputEnded() : std::runtime_error("end of input") {}
};

// What the two ends of the console are.
struct ConsoleStyle {
  bool terminalOutput = false;  // colours and cursor positioning as ANSI sequences
  bool echoedInput = false;     // the keyboard echoes the answer and its Enter
};

// The longest answer kept; the rest of a longer line is dropped.
inline constexpr size_t kMaxAnswerLength = 255;

// The message that refuses an answer and asks again.
inline constexpr const char* kRedoMessage = "?Redo from start";

// Parses an answer typed for a text prompt: blanks at both ends dropped, a
// text in double quotes taken without them; a comma outside the quotes (or
// anything after the closing quote) makes the answer unfit.
std::optional<std::string> ParseTextAnswer(std::string_view line);
// Parses an answer typed for a number prompt: one whole number and nothing else.
std::optional<double> ParseNumberAnswer(std::string_view line);

class ToolConsole {
 public:
  ToolConsole(std::istream& in, std::ostream& out, ConsoleStyle style);

  void ClearScreen();
  // Foreground colour 0..15 on black.
  void SetColour(int fg);
  void PrintLine(std::string_view text = "");
  // Text at a 1-based screen position. Without a terminal the positions are
  // drawn as lines and blanks from the last clearing of the screen on.
  void PrintAt(int row, int col, std::string_view text);

  // Prints the prompt and reads one line; nullopt at the end of input.
  std::optional<std::string> Prompt(std::string_view prompt);
  // Prompt until a fitting answer comes; throw InputEnded at the end of input.
  std::string ReadText(std::string_view prompt);
  // A number whose size is beyond limit does not fit either.
  double ReadNumber(std::string_view prompt, double limit);
  // The same, giving the answer's text (blanks at both ends dropped), for
  // values that must be read exactly.
  std::string ReadNumberText(std::string_view prompt, double limit);
  // The same two, where an empty answer (Enter alone, or blanks) keeps
  // `current`; a quoted "" is an empty text.
  std::string ReadTextOr(std::string_view prompt, const std::string& current);
  std::string ReadNumberTextOr(std::string_view prompt, double limit, const std::string& current);

  // Leaves the terminal in its normal colours.
  void Finish();

 private:
  // A text's and a number's answer; with `keep`, an empty answer is that.
  std::string ReadTextAnswer(std::string_view prompt, const std::optional<std::string>& keep);
  std::string ReadNumberAnswer(std::string_view prompt, double limit,
                               const std::optional<std::string>& keep);
  std::optional<std::string> ReadLine();
  void Write(std::string_view bytes);
  void EndLine();

  std::istream& in_;
  std::ostream& out_;
  ConsoleStyle style_;
  bool coloured_ = false;
  // The position plain output has reached, for PrintAt without a terminal.
  int row_ = 1;
  int col_ = 1;
};

}  // namespace bourse::tools
