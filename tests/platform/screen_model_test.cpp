/*
 * Feeds raw terminal bytes to the parser and to the screen built on its events, and checks the
 * outcome cell by cell. The parser tests record text runs and events in the order they arrive; the
 * screen tests write to a model of 25 rows by 80 columns, counted from 1, and read back its text,
 * attributes and cursor. State carries over from one write to the next, so many results depend on
 * colours, window, line wrap or saved cursor set by earlier bytes.
 */
#include "platform/screen_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bourse::platform {
namespace {

std::string Blanks(int n) {
  return std::string(n, ' ');
}

// What a parser hands on: runs of printable characters as text, events in order.
struct RecordedParse {
  std::vector<std::string> runs;
  std::vector<AnsiEvent> events;
  std::string order;  // 'p' for a run, 'e' for an event
  void Print(std::string_view run) {
    // The run is copied because the view may point into the caller's bytes, which in the
    // byte-by-byte test last for one turn of the loop.
    runs.emplace_back(run);
    order += 'p';
  }
  void Event(const AnsiEvent& ev) {
    events.push_back(ev);
    order += 'e';
  }
};

TEST(AnsiParser, SplitsSequencesIntoEvents) {
  AnsiParser parser;
  RecordedParse got;
  // One byte per Feed makes the parser keep a half-read sequence between calls. The bytes give the
  // run "a", then the events H, l, CR, LF and m.
  for (char c : std::string("a\x1b[;5H\x1b[?25l\r\x1b[12;\nm")) {
    parser.Feed(std::string_view(&c, 1), got);
  }
  EXPECT_EQ(got.order, "peeeee");
  EXPECT_EQ(got.runs, std::vector<std::string>{"a"});
  const std::vector<AnsiEvent>& events = got.events;
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].kind, AnsiEvent::Kind::Csi);
  EXPECT_EQ(events[0].byte, 'H');
  EXPECT_EQ(events[0].paramCount, 2);
  // A parameter left out comes as -1, not 0, so the receiver can tell it from a written zero and
  // apply its own default.
  EXPECT_EQ(events[0].params[0], -1);
  EXPECT_EQ(events[0].params[1], 5);
  EXPECT_TRUE(events[1].privateMarker);
  EXPECT_EQ(events[1].params[0], 25);
  EXPECT_EQ(events[2].kind, AnsiEvent::Kind::Control);
  EXPECT_EQ(events[2].byte, '\r');
  // A control byte inside a sequence acts at once; the sequence goes on.
  EXPECT_EQ(events[3].kind, AnsiEvent::Kind::Control);
  EXPECT_EQ(events[3].byte, '\n');
  EXPECT_EQ(events[4].byte, 'm');
  EXPECT_EQ(events[4].paramCount, 2);
  EXPECT_EQ(events[4].params[0], 12);
  EXPECT_EQ(events[4].params[1], -1);
}

// Printable characters come as whole runs, up to the first byte that is not
// one, whatever their number and wherever the byte falls in a word.
TEST(AnsiParser, HandsOnRunsOfPrintableCharactersWhole) {
  // The lengths 7, 8 and 9 put the stopping byte just before, on and just after the edge of an
  // eight-byte word.
  for (size_t length : {1u, 7u, 8u, 9u, 16u, 100u}) {
    for (const char stop : {'\x1b', '\r', '\0', '\x1f'}) {
      SCOPED_TRACE(std::to_string(length) + " then byte " + std::to_string(stop));
      std::string text;
      // Every second character is 0xdb, so bytes with the high bit set must count as printable
      // too.
      for (size_t i = 0; i < length; ++i) text += static_cast<char>(i % 2 ? '\xdb' : 'a' + i % 26);
      AnsiParser parser;
      RecordedParse got;
      // After a control byte the last two bytes form a second run of their own, since 0x7f and
      // 0xff are printable here. After ESC only 0xff is left for that run.
      const std::string bytes = text + stop + "\x7f\xff";
      parser.Feed(bytes, got);
      ASSERT_GE(got.runs.size(), 1u);
      EXPECT_EQ(got.runs[0], text);
      EXPECT_EQ(got.order, stop == '\x1b' ? "pp" : "pep");  // ESC takes the 0x7f along
    }
  }
}

TEST(ScreenModel, PositionsTextAndAdvancesTheCursor) {
  ScreenModel m;
  // The final f positions just as H does. "Top" is written from the home position, then the
  // missing row in ";3H" means row 1, so x replaces the p. "7H" alone means column 1, and four
  // characters later the cursor is in column 5.
  m.Write("\x1b[5;10fHello\x1b[HTop\x1b[;3Hx\x1b[7HRow7");
  EXPECT_EQ(m.RowText(5), Blanks(9) + "Hello");
  EXPECT_EQ(m.RowText(1), "Tox");
  EXPECT_EQ(m.RowText(7), "Row7");
  EXPECT_EQ(m.CursorRow(), 7);
  EXPECT_EQ(m.CursorCol(), 5);
  m.Write("\x1b[99999;3H");  // clamped to the screen
  EXPECT_EQ(m.CursorRow(), 25);
  EXPECT_EQ(m.CursorCol(), 3);
}

TEST(ScreenModel, CursorMovesAreClamped) {
  struct Case {
    const char* bytes;
    int row, col;
  } cases[] = {
      {"\x1b[10;10H\x1b[3A", 7, 10},  {"\x1b[10;10H\x1b[A", 9, 10},
      {"\x1b[10;10H\x1b[0A", 9, 10},  {"\x1b[10;10H\x1b[50A", 1, 10},
      {"\x1b[10;10H\x1b[2B", 12, 10}, {"\x1b[10;10H\x1b[50B", 25, 10},
      {"\x1b[10;10H\x1b[5C", 10, 15}, {"\x1b[10;10H\x1b[99C", 10, 80},
      {"\x1b[10;10H\x1b[4D", 10, 6},  {"\x1b[10;10H\x1b[99D", 10, 1},
      {"\x1b[10;10H\r", 10, 1},       {"\x1b[10;10H\n", 11, 10},
      {"\x1b[10;3H\b\b\b\b", 10, 1},  {"\x1b[10;1H\t", 10, 9},
      {"\x1b[10;9H\t", 10, 17},       {"\x1b[10;78H\t", 10, 80},
  };
  // A count of 0 or none moves by one, and a tab goes to the next of columns 9, 17 and so on, or
  // to 80 when none is left. Adding 1 to c.bytes keeps the leading ESC out of the failure message.
  for (const auto& c : cases) {
    ScreenModel m;
    m.Write(c.bytes);
    EXPECT_EQ(m.CursorRow(), c.row) << c.bytes + 1;
    EXPECT_EQ(m.CursorCol(), c.col) << c.bytes + 1;
  }
}

// The low four bits hold the foreground, with 8 for bright; the next three hold the background,
// and 0x80 is blink. ANSI and PC numbering swap red and blue: 31 gives 4 and 34 gives 1. So
// 1;33;41 is 6 + 8 in front of 4, or 0x4E, and reversing red on blue turns 0x14 into 0x41. Without
// a 0 in front, a sequence adds to what is already set, which is how bright and blink combine in
// 0x8C.
TEST(ScreenModel, ColourSequencesBecomePcAttributes) {
  struct Case {
    const char* sgr;
    uint8_t attr;
  } cases[] = {
      {"\x1b[0;30;40m", 0x00},  // black
      {"\x1b[0;34;40m", 0x01},  // blue
      {"\x1b[0;32;40m", 0x02},
      {"\x1b[0;36;40m", 0x03},
      {"\x1b[0;31;40m", 0x04},
      {"\x1b[0;35;40m", 0x05},
      {"\x1b[0;33;40m", 0x06},
      {"\x1b[0;37;40m", 0x07},
      {"\x1b[1;30;40m", 0x08},  // dark grey
      {"\x1b[1;33;40m", 0x0E},  // yellow
      {"\x1b[1;37;40m", 0x0F},
      {"\x1b[0;30;47m", 0x70},
      {"\x1b[1;33;41m", 0x4E},
      {"\x1b[0;37;44m", 0x17},
      {"\x1b[0;37;46m", 0x37},
      {"\x1b[5;31;40m", 0x84},               // blinking red
      {"\x1b[1;31;40m\x1b[5;31;40m", 0x8C},  // blinking light red: the prefix twice
      {"\x1b[1;31;40m\x1b[0m", 0x07},
      {"\x1b[1;31;40m\x1b[m", 0x07},
      {"\x1b[0;31;44m\x1b[7m", 0x41},
      {"\x1b[1;5;33;40m\x1b[22;25m", 0x06},
      {"\x1b[0;94m", 0x09},
  };
  for (const auto& c : cases) {
    ScreenModel m;
    m.Write(std::string(c.sgr) + "X");
    EXPECT_EQ(m.At(1, 1).ch, 'X');
    EXPECT_EQ(m.At(1, 1).attr, c.attr) << c.sgr + 1;
    EXPECT_EQ(m.At(1, 2).attr, 0x07);  // untouched cells keep theirs
  }
}

TEST(ScreenModel, ErasesPartsOfLinesAndScreen) {
  const std::string full(80, 'x');
  auto filled = [&] {
    ScreenModel m;
    for (int r = 1; r <= 25; ++r) {
      // Put sets a cell by its position, so filling column 80 of row 25 causes no wrap and no
      // scroll.
      for (int c = 1; c <= 80; ++c) m.Put(r, c, Cell{'x', 0x07});
    }
    // The cursor stands inside row 5 and the colour differs from the filled cells, so the tests
    // can see both where an erase stops and which colours it leaves.
    m.Write("\x1b[5;11H\x1b[0;37;44m");
    return m;
  };
  ScreenModel m = filled();
  m.Write("\x1b[K");
  EXPECT_EQ(m.RowText(5), std::string(10, 'x'));
  EXPECT_EQ(m.At(5, 11).attr, 0x17);  // erased in the current colours
  EXPECT_EQ(m.RowText(4), full);

  m = filled();
  m.Write("\x1b[1K");
  // The cell under the cursor is erased as well: columns 1 to 11 go and 69 remain. The plain K
  // above also includes it, leaving 10.
  EXPECT_EQ(m.RowText(5), Blanks(11) + std::string(69, 'x'));

  m = filled();
  m.Write("\x1b[2K");
  // RowText drops trailing blanks, so a row erased whole reads as an empty string.
  EXPECT_EQ(m.RowText(5), "");
  EXPECT_EQ(m.CursorCol(), 11);

  m = filled();
  m.Write("\x1b[J");
  EXPECT_EQ(m.RowText(4), full);
  EXPECT_EQ(m.RowText(5), std::string(10, 'x'));
  EXPECT_EQ(m.RowText(6), "");
  EXPECT_EQ(m.RowText(25), "");

  m = filled();
  m.Write("\x1b[1J");
  EXPECT_EQ(m.RowText(4), "");
  EXPECT_EQ(m.RowText(5), Blanks(11) + std::string(69, 'x'));
  EXPECT_EQ(m.RowText(6), full);

  for (const char* clear : {"\x1b[2J", "\f"}) {
    m = filled();
    m.Write(clear);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(m.RowText(r), "") << r;
    EXPECT_EQ(m.At(25, 80).attr, 0x17);
    // Unlike the partial erases, a full clear also moves the cursor home.
    EXPECT_EQ(m.CursorRow(), 1);
    EXPECT_EQ(m.CursorCol(), 1);
  }
}

TEST(ScreenModel, LineFeedAtWindowBottomScrollsOnlyTheWindow) {
  ScreenModel m;
  m.Put(24, 1, Cell{'S', 0x70});
  m.Put(25, 1, Cell{'T', 0x70});
  m.SetWindow(1, 23);
  for (int r = 1; r <= 23; ++r)
    m.Write("\x1b[" + std::to_string(r) + ";1Hline" + std::to_string(r));
  // The line feed on row 23 moves rows 2 to 23 up by one and loses line1, so "new" lands on a
  // blank bottom row. Rows 24 and 25 lie outside the window and must not move.
  m.Write("\x1b[23;1H\r\nnew");
  EXPECT_EQ(m.RowText(1), "line2");
  EXPECT_EQ(m.RowText(22), "line23");
  EXPECT_EQ(m.RowText(23), "new");
  EXPECT_EQ(m.RowText(24), "S");
  EXPECT_EQ(m.RowText(25), "T");
  EXPECT_EQ(m.CursorRow(), 23);
  // Below the window the cursor moves down to the last row and stays there.
  m.Write("\x1b[24;1H\n\n\n");
  EXPECT_EQ(m.CursorRow(), 25);
  EXPECT_EQ(m.RowText(23), "new");
}

TEST(ScreenModel, ColumnEightyWrapsToTheNextLine) {
  ScreenModel m;
  m.SetWindow(1, 23);
  m.Write("\x1b[3;78HABCD");
  EXPECT_EQ(m.RowText(3), Blanks(77) + "ABC");
  EXPECT_EQ(m.RowText(4), "D");
  m.Write("\x1b[1;1Htop\x1b[23;80HZ");  // the wrap on the window's bottom row scrolls it
  // The wrap comes with the character in column 80, not with the one after it: Z has already
  // scrolled up to row 22 although nothing follows it.
  EXPECT_EQ(m.RowText(22), Blanks(79) + "Z");
  EXPECT_EQ(m.RowText(1), "");
  EXPECT_EQ(m.CursorRow(), 23);
  EXPECT_EQ(m.CursorCol(), 1);
  // With line wrap off the cursor stays in column 80.
  m.Write("\x1b[?7l\x1b[10;79Hxyz");
  // Here x goes to column 79 and y to 80, where z then replaces y.
  EXPECT_EQ(m.RowText(10), Blanks(78) + "xz");
  EXPECT_EQ(m.CursorRow(), 10);
  EXPECT_EQ(m.CursorCol(), 80);
}

// Whatever the writes are cut into, the screen ends the same: a long run
// written at once goes across rows, the window and column 80 exactly as its
// characters written one by one do.
TEST(ScreenModel, ARunWrittenWholeEndsAsItsBytesWrittenOneByOne) {
  // A run of 300 fills three rows of 80 and 60 columns more, so one run meets column 80 several
  // times. Two of them from the start of row 19 need eight rows and run past the window's bottom
  // at row 23.
  const std::string longRun(300, '\xdb');
  const std::string cases[] = {
      "\x1b[3;70H" + longRun,
      "\x1b[5;20r\x1b[19;1H" + longRun + longRun,
      "\x1b[?7l\x1b[10;75H" + longRun + "\x1b[?7h" + longRun,
      "\x1b[1;33;44m" + longRun + "\r\n\x1b[0mab\tcd\bef\x01\x1b[2A" + longRun,
      "\x1b[24;1H" + std::string(79, 'x') + "\x1b[1;1H",
  };
  for (const std::string& bytes : cases) {
    ScreenModel whole, byByte;
    whole.SetWindow(1, 23);
    byByte.SetWindow(1, 23);
    whole.Write(bytes);
    for (char c : bytes) byByte.Write(std::string_view(&c, 1));
    // Comparing cells rather than text also catches a difference in colour.
    EXPECT_EQ(whole.cells(), byByte.cells());
    EXPECT_EQ(whole.CursorRow(), byByte.CursorRow());
    EXPECT_EQ(whole.CursorCol(), byByte.CursorCol());
    EXPECT_EQ(whole.Attribute(), byByte.Attribute());
  }
}

TEST(ScreenModel, SavesAndRestoresTheCursor) {
  ScreenModel m;
  // Restoring does not use up the saved position: the second restore returns to row 4, column 20
  // as well, and B replaces A there.
  m.Write("\x1b[4;20H\x1b[s\x1b[10;1Hxx\x1b[uA\x1b[8;8H\x1b[B\x1b[uB");
  EXPECT_EQ(m.RowText(4), Blanks(19) + "B");
  EXPECT_EQ(m.RowText(10), "xx");
  EXPECT_EQ(m.CursorRow(), 4);
  EXPECT_EQ(m.CursorCol(), 21);
}

TEST(ScreenModel, ControlBytesCursorVisibilityAndBells) {
  ScreenModel m;
  // The explicit length keeps the NUL in the string. It takes no column, so b stands right after
  // a.
  m.Write(std::string("a\0b\x7", 4) + "\x1b[?25l");
  EXPECT_EQ(m.RowText(1), "ab");
  EXPECT_FALSE(m.CursorVisible());
  m.Write("\x1b[?25h\a");
  EXPECT_TRUE(m.CursorVisible());
  // The cursor is hidden even without the private marker.
  m.Write("\x1b[25l");
  EXPECT_FALSE(m.CursorVisible());
  // Taking the bells also resets their count; the two here came from separate writes.
  EXPECT_EQ(m.TakeBells(), 2);
  EXPECT_EQ(m.TakeBells(), 0);
  // Other escape sequences are swallowed whole.
  m.Write(
      "\x1b"
      "c\x1b[6n\x1b[=7hq");
  // The "ab" from before is still there, so ESC c does not reset the screen.
  EXPECT_EQ(m.RowText(1), "abq");
  m.Write("\x18\x19\x1a\x01");  // other control bytes show their glyphs
  EXPECT_EQ(m.RowBytes(1).substr(0, 7), "abq\x18\x19\x1a\x01");
}

TEST(ScreenModel, ParameterStormsStayBounded) {
  ScreenModel m;
  std::string storm = "\x1b[";
  for (int i = 0; i < 5000; ++i) storm += "7;";
  m.Write(storm + "H");
  // A number this long fits no integer type, so the parser has to bound it while reading digits.
  std::string digits = "\x1b[" + std::string(100000, '9') + "m";
  m.Write(digits);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(m.RowText(r), "") << r;  // skipped, not printed
  EXPECT_EQ(m.Attribute(), 0x07);
  // Parameters past the sixteenth are dropped.
  std::string many = "\x1b[";
  for (int i = 0; i < 16; ++i) many += "0;";
  // The 1 is the seventeenth parameter. Were it applied after the zeros, A would be bright, 0x0F
  // instead of 0x07.
  m.Write(many + "1mA");
  EXPECT_EQ(m.At(1, 1).attr, 0x07);
  // The next sequence must work normally after the overlong ones.
  m.Write("\x1b[2;3HZ");
  EXPECT_EQ(m.RowText(2), "  Z");
}

TEST(ScreenModel, RowTextShowsPcCharactersAsUtf8) {
  ScreenModel m;
  m.Write("\xc9\xcd\xbb \x18 ok   ");
  EXPECT_EQ(m.RowBytes(1).substr(0, 6), "\xc9\xcd\xbb \x18 ");
  EXPECT_EQ(m.RowBytes(1).size(), 80u);
  // RowText turns line-drawing characters into UTF-8 but passes 0x18 through, while RowBytes keeps
  // the PC bytes and the full 80 columns.
  EXPECT_EQ(m.RowText(1), "\u2554\u2550\u2557 \x18 ok");
}

TEST(ScreenModel, GenerationCountsChanges) {
  ScreenModel m;
  uint64_t g = m.Generation();
  m.Write("x");
  // Only growth is required, not a step of one, so a reader should compare generations and not
  // count changes by them.
  EXPECT_GT(m.Generation(), g);
  g = m.Generation();
  m.Put(3, 3, Cell{'y', 0x1F});
  EXPECT_GT(m.Generation(), g);
  g = m.Generation();
  ScreenModel::Cells saved = m.cells();
  m.Clear();
  EXPECT_EQ(m.RowText(3), "");
  m.Restore(saved);
  EXPECT_GT(m.Generation(), g);
  EXPECT_EQ(m.At(3, 3), (Cell{'y', 0x1F}));
}

}  // namespace
}  // namespace bourse::platform
