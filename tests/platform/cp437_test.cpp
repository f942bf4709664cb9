/*
 * Checks the CP437 byte conversions to Unicode, UTF-8 and terminal-ready text, and the 8x8 glyph
 * bitmaps looked up by the same codes. Samples pin single entries, while set sizes catch
 * duplicates: two equal entries would leave a set smaller than the number of codes put in.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/font8x8.h"

namespace bourse::platform {
namespace {

TEST(Cp437, KnownGlyphs) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  } cases[] = {
      {0x01, U'\u263A'}, {0x18, U'\u2191'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {'A', U'A'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xC9, U'\u2554'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.cp) << int(c.byte);
}

TEST(Cp437, EveryByteHasItsOwnCodePoint) {
  std::set<char32_t> seen;
  // Byte 0 is left out, hence 255 entries. The counter is an int because a uint8_t would wrap
  // before reaching 256.
  for (int b = 1; b < 256; ++b) seen.insert(Cp437ToUnicode(static_cast<uint8_t>(b)));
  EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437, Utf8Text) {
  EXPECT_EQ(Cp437ToUtf8('a'), "a");
  EXPECT_EQ(Cp437ToUtf8(0x82), "\u00E9");
  EXPECT_EQ(Cp437ToUtf8(0xDB), "\u2588");
  EXPECT_EQ(Cp437ToUtf8(0x03), "\u2665");
  // ESC stays a control byte here, although Cp437ToUnicode turns 0x1B into an arrow, so colour
  // sequences survive the conversion.
  EXPECT_EQ(Cp437StringToUtf8("\x1b[0m\xb2!"), "\x1b[0m\u2593!");
}

TEST(Font8x8, DrawsPrintableCodesOnly) {
  auto lit = [](uint8_t code) {
    int n = 0;
    for (uint8_t row : Font8x8(code)) n += __builtin_popcount(row);
    return n;
  };
  for (char c : std::string("ERO!Aaz09#~")) EXPECT_GT(lit(static_cast<uint8_t>(c)), 4) << c;
  std::set<Glyph> distinct;
  for (char c : std::string("ERO!")) distinct.insert(Font8x8(static_cast<uint8_t>(c)));
  EXPECT_EQ(distinct.size(), 4u);
  EXPECT_EQ(lit(' '), 0);
  EXPECT_EQ(lit(0), 0);
  EXPECT_EQ(lit(31), 0);
  EXPECT_EQ(lit(200), 0);
  // Letters are told apart from their neighbours.
  std::set<Glyph> letters;
  for (int c = 'A'; c <= 'Z'; ++c) letters.insert(Font8x8(static_cast<uint8_t>(c)));
  for (int c = 'a'; c <= 'z'; ++c) letters.insert(Font8x8(static_cast<uint8_t>(c)));
  EXPECT_EQ(letters.size(), 52u);
}

TEST(Cp437, ForATerminalNoControlByteGetsThroughAndHighBytesFitTheTerminal) {
  // The literal is split after \x9b because a hex escape would swallow the 1.
  const std::string text =
      "A\x1b[2J\x9b"
      "1m\x7f\xc9";
  EXPECT_EQ(Cp437ForTerminal(text, false), "A?[2J?1m??");
  EXPECT_EQ(Cp437ForTerminal(text, true), "A?[2J\u00a21m?\u2554");
}

}  // namespace
}  // namespace bourse::platform
