/*
 * Checks how text is cut into lines, from a string, from a whole file and through a buffered
 * reader. SplitLines is tested by a table first, as the last test takes its result as the measure
 * for LineReader.
 */
#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/file_fixtures.h"

namespace bourse::platform {
namespace {

TEST(SplitLines, CrLfBareLfMixedAndNoFinalEnding) {
  using V = std::vector<std::string>;
  // One CR goes with the line ending or the end of the text, and others stay: a CR CR LF gives a
  // and one CR. A final ending starts no further empty line.
  struct Case {
    const char* text;
    V lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"\r\n\r\n", {"", ""}},
      {"a\r", {"a"}},
      {"a\r\r\n", {"a\r"}},
      {"x\r y\r\n", {"x\r y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(ReadLines, ReadsAFileFoundWithoutRegardToCase) {
  TempDir dir;
  Write(dir / "SYSOP.CFG", "one\r\ntwo\nthree");
  EXPECT_EQ(ReadLines(dir / "sysop.cfg"), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(ReadFile(dir / "Sysop.Cfg"), "one\r\ntwo\nthree");
}

// Lines read through the buffer, across its refills, are the lines the text
// splits into.
TEST(LineReader, ReadsTheSameLinesAsSplitLinesAcrossRefills) {
  TempDir dir;
  std::string text;
  // Lengths from 0 to 96 and mixed endings shift where each line falls, in close to a megabyte of
  // text.
  for (int i = 0; i < 20000; ++i) {
    text += std::string(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26));
    text += i % 3 == 0 ? "\n" : "\r\n";
  }
  text += "last line without an ending\r";
  Write(dir / "players.dat", text);
  std::vector<std::string> read;
  LineReader reader(dir / "players.dat");
  while (auto line = reader.Next()) read.emplace_back(*line);
  EXPECT_EQ(read, SplitLines(text));
  EXPECT_EQ(reader.lineNumber(), static_cast<int>(read.size()));
  // Asking again after the end is allowed and still gives nothing.
  EXPECT_FALSE(reader.Next().has_value());
}

}  // namespace
}  // namespace bourse::platform
