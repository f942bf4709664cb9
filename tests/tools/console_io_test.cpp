/*
 * Checks the two answer parsers on their own, then drives the console through string streams and
 * compares what it returns and prints. A parser refuses a line with an empty optional; the
 * console's reading methods answer a refusal with "?Redo from start" and the same prompt again.
 * Option flags choose between ANSI sequences and plain text, so the expected strings depend on
 * both the flags and the order of calls.
 */
#include "tools/console_io.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bourse::tools {
namespace {

// Outer blanks go, but blanks and commas inside quotes stay. An opening quote without its partner
// runs to the end of the line, text after a closing quote refuses the line, and quotes after other
// text are plain characters.
TEST(ParseTextAnswer, TrimsUnquotesAndRefusesCommas) {
  struct Case {
    const char* line;
    bool fits;
    const char* answer;
  } cases[] = {
      {"  C:\\BBS\\DOOR.SYS  ", true, "C:\\BBS\\DOOR.SYS"},
      {"", true, ""},
      {"   ", true, ""},
      {"Jones, Inc", false, ""},
      {",", false, ""},
      {"\"Jones, Inc\"", true, "Jones, Inc"},
      {"  \" padded \"  ", true, " padded "},
      {"\"open quote, to the end", true, "open quote, to the end"},
      {"\"closed\" tail", false, ""},
      {"\"closed\",second", false, ""},
      {"say \"hi\" there", true, "say \"hi\" there"},
  };
  for (const auto& c : cases) {
    std::optional<std::string> got = ParseTextAnswer(c.line);
    ASSERT_EQ(got.has_value(), c.fits) << c.line;
    if (got) {
      EXPECT_EQ(*got, c.answer) << c.line;
    }
  }
}

TEST(ParseNumberAnswer, AcceptsOneWholeNumberOnly) {
  struct Case {
    const char* line;
    bool fits;
    double value;
  } cases[] = {
      {"35", true, 35},    {" 2.5 ", true, 2.5}, {"-3", true, -3},  {"1E3", true, 1000},
      {"abc", false, 0},   {"", false, 0},       {"1,2", false, 0}, {"12abc", false, 0},
      {"1E999", false, 0}, {"\"5\"", false, 0},
  };
  for (const auto& c : cases) {
    std::optional<double> got = ParseNumberAnswer(c.line);
    ASSERT_EQ(got.has_value(), c.fits) << c.line;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, c.value) << c.line;
    }
  }
}

TEST(ToolConsole, RefusedAnswersAskAgain) {
  std::istringstream in("a,b\nok\nabc\n1E999\n7\n");
  std::ostringstream out;
  ToolConsole console(in, out, {});
  EXPECT_EQ(console.ReadText("Q> "), "ok");
  EXPECT_EQ(console.ReadNumber("N> ", 1e9), 7);
  // Input is not echoed here, so the console ends each prompt's line itself, after accepted
  // answers too: three refusals make five prompts.
  EXPECT_EQ(out.str(),
            "Q> \n?Redo from start\nQ> \n"
            "N> \n?Redo from start\nN> \n?Redo from start\nN> \n");
}

TEST(ToolConsole, NumbersBeyondTheLimitAreRefused) {
  std::istringstream in("1E20\n-5\n");
  std::ostringstream out;
  ToolConsole console(in, out, {});
  EXPECT_EQ(console.ReadNumber("N> ", 1e15), -5);
  EXPECT_EQ(out.str(), "N> \n?Redo from start\nN> \n");
}

TEST(ToolConsole, EndOfInputEndsEveryKindOfPrompt) {
  std::istringstream empty("");
  std::ostringstream out;
  ToolConsole console(empty, out, {});
  EXPECT_FALSE(console.Prompt("P> ").has_value());
  EXPECT_THROW(console.ReadText("T> "), InputEnded);
  EXPECT_THROW(console.ReadNumber("N> ", 10), InputEnded);

  // Input that ends after a refused answer ends too, rather than looping.
  std::istringstream refused("a,b");
  ToolConsole again(refused, out, {});
  EXPECT_THROW(again.ReadText("T> "), InputEnded);
}

TEST(ToolConsole, LinesEndingInCrLfAndOverlongLines) {
  std::istringstream in("crlf answer\r\n" + std::string(1000, 'x') + "\nnext\n");
  std::ostringstream out;
  ToolConsole console(in, out, {});
  EXPECT_EQ(console.ReadText(""), "crlf answer");
  // What exceeds kMaxAnswerLength is dropped with its line, so the next read gives "next" and not
  // leftover x's.
  EXPECT_EQ(console.ReadText(""), std::string(kMaxAnswerLength, 'x'));
  EXPECT_EQ(console.ReadText(""), "next");
}

TEST(ToolConsole, TerminalOutputUsesAnsiSequences) {
  std::istringstream in("x\n");
  std::ostringstream out;
  ToolConsole console(in, out, {.terminalOutput = true, .echoedInput = true});
  console.ClearScreen();
  console.SetColour(9);
  console.PrintAt(2, 24, "Title");
  console.SetColour(7);
  console.PrintLine("line");
  console.SetColour(0);
  console.SetColour(12);
  ASSERT_TRUE(console.Prompt("P> ").has_value());
  console.Finish();
  // Colours from 8 up are the bold ones: 9 is 8 + 1, bold blue, and 12 is 8 + 4, bold red. ANSI
  // numbers blue 4 and red 1, hence 34 and 31. Echoed input has already ended the prompt's line,
  // so no newline follows it.
  EXPECT_EQ(out.str(),
            "\x1b[2J\x1b[H\x1b[1;34;40m\x1b[2;24HTitle\x1b[0;37;40mline\n"
            "\x1b[0;30;40m\x1b[1;31;40mP> \x1b[0m");
}

TEST(ToolConsole, PlainOutputDrawsPositionsAsLines) {
  std::istringstream in;
  std::ostringstream out;
  ToolConsole console(in, out, {});
  console.SetColour(10);  // no sequence without a terminal
  console.PrintLine("before");
  console.PrintAt(5, 3, "half");  // mid-line when the screen is cleared
  console.ClearScreen();
  console.PrintAt(2, 4, "A");
  console.PrintAt(2, 8, "B");
  console.PrintAt(4, 1, "C");
  console.PrintLine();
  console.Finish();
  // After "before" the cursor is on row 2, so row 5 takes three newlines and column 3 two spaces.
  // The clear ends the half line and counts from row 1 again; B at column 8 needs three spaces
  // after A at column 4.
  EXPECT_EQ(out.str(), "before\n\n\n\n  half\n\n   A   B\n\nC\n");
}

}  // namespace
}  // namespace bourse::tools
