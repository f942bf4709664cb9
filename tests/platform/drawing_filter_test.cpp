// The drawing filter: everything a Renderer makes goes through untouched,
// however it is cut, and nothing else that a terminal would act on does.
#include "platform/drawing_filter.h"

#include <gtest/gtest.h>

#include "platform/screen_model.h"
#include "platform/terminal.h"

namespace bourse::platform {
namespace {

// A screen with every CP437 byte in every colour, blink included, and the
// cursor hidden and shown again.
std::vector<std::string> RendererDrawings(bool utf8) {
  Renderer renderer(-1, utf8);
  ScreenModel m;
  std::vector<std::string> drawings;
  for (int i = 0; i < 256; ++i) {
    // The same number serves as both cell values, so 256 cells cover each byte and each attribute
    // once. They fill rows 1 to 3 and the first 16 columns of row 4.
    m.Put(1 + i / 80, 1 + i % 80, Cell{static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
  }
  drawings.push_back(renderer.Render(m, 2));
  // The 40 characters start at column 70, so the text reaches past column 80.
  m.Write("\x1b[12;70H\x1b[1;33;41mthe end of a row runs to the last column");
  m.Write("\x1b[?25l");
  drawings.push_back(renderer.Render(m));
  m.Write("\x1b[2J\x1b[?25h\x1b[5;5Hback");
  drawings.push_back(renderer.Render(m));
  renderer.Invalidate();
  // The model has not changed since the previous Render; with Invalidate in between, this covers
  // the drawing made for an unchanged screen.
  drawings.push_back(renderer.Render(m));
  return drawings;
}

TEST(DrawingFilter, PassesEveryDrawingOfARendererWholeOrCutAnywhere) {
  for (bool utf8 : {false, true}) {
    for (const std::string& drawing : RendererDrawings(utf8)) {
      // A new filter for each drawing, so state left by one cannot affect the next.
      DrawingFilter whole(utf8);
      EXPECT_EQ(whole.Pass(drawing), drawing) << "utf8 " << utf8;
      DrawingFilter bytewise(utf8);
      std::string passed;
      // One filter takes the whole drawing a byte at a time and must remember an unfinished
      // sequence between calls. Its output is compared after the last byte, as a held sequence
      // comes out later than its first byte went in.
      for (char c : drawing) passed += bytewise.Pass(std::string_view(&c, 1));
      EXPECT_EQ(passed, drawing) << "utf8 " << utf8;
    }
  }
}

// Sequences go as a unit, while stray bytes go alone. A BEL that ends an OSC string vanishes with
// it, but a bare BEL passes. In UTF-8, the encoded C1 control C2 9B is dropped by itself and the
// 6n after it stays as text, whereas ESC [6n disappears entirely.
TEST(DrawingFilter, DropsWhatARendererNeverMakesAndKeepsTheTextAround) {
  const struct {
    const char* what;
    bool utf8;
    std::string in;
    std::string out;
  } cases[] = {
      {"OSC title ended by BEL", false, "a\x1b]2;owned\x07z", "az"},
      {"OSC ended by ST", true, "a\x1b]0;owned\x1b\\z", "az"},
      {"OSC 52 clipboard", true, "a\x1b]52;c;cm0gLXJm\x07z", "az"},
      {"DCS request", false, "a\x1bP$q\"p\x1b\\z", "az"},
      {"APC and PM", false, "a\x1b_x\x1b\\\x1b^y\x1b\\z", "az"},
      {"an ESC ends a string and starts a sequence", false, "a\x1b]2;x\x1b[1mz", "a\x1b[1mz"},
      {"device status report", false, "a\x1b[6nz", "az"},
      {"window report and resize", false, "a\x1b[21t\x1b[8;100;200tz", "az"},
      {"title stack", false, "\x1b[22;0t", ""},
      {"private modes other than wrap and cursor", false,
       "\x1b[?1049l\x1b[?1000h\x1b[?7l\x1b[?25h\x1b[?2004h", "\x1b[?7l\x1b[?25h"},
      {"scroll region and insert", false, "\x1b[1;5r\x1b[3L\x1b[2@", ""},
      {"SGR with a private marker or intermediates", false, "\x1b[?1m\x1b[1$m\x1b[4:3m", ""},
      {"erase beyond the renderer's", false, "\x1b[3J\x1b[2J\x1b[K", "\x1b[2J\x1b[K"},
      {"a cursor place of three numbers", false, "\x1b[1;2;3H\x1b[4;5H", "\x1b[4;5H"},
      {"an overlong sequence is skipped whole", false, "\x1b[" + std::string(40, '1') + "mz", "z"},
      {"two-byte escapes and charsets", false,
       "\x1b"
       "c\x1b(0\x1b#8\x1b"
       "7z",
       "z"},
      {"raw controls", false, "a\r\n\b\t\x0e\x0f\x7fz\x07", "az\x07"},
      {"CAN ends a sequence", false, "\x1b]2;x\x18z", "z"},
      {"a control inside a sequence is dropped, the sequence kept", false, "\x1b[1\r;2H",
       "\x1b[1;2H"},
      {"8-bit characters on a plain terminal", false, "\x82\xb0\xdb", "\x82\xb0\xdb"},
      {"C1 controls in UTF-8", true,
       "a\xc2\x9b"
       "6n\xc2\x9d"
       "2;x\x07z",
       "a6n2;x\x07z"},
      {"broken and overlong UTF-8", true, "\xc3(\xe0\x80\x9b\xed\xa0\x80\xff\xc3\xa9", "(\xc3\xa9"},
      {"a character broken off by ESC", true, "\xe2\x94\x1b[0m", "\x1b[0m"},
  };
  for (const auto& c : cases) {
    // Each case starts with a fresh filter, since an unfinished sequence would otherwise run into
    // the next case.
    DrawingFilter filter(c.utf8);
    EXPECT_EQ(filter.Pass(c.in), c.out) << c.what;
  }
}

TEST(DrawingFilter, ASequenceCutAcrossChunksIsJudgedWholeAndResetForgetsIt) {
  DrawingFilter filter(false);
  EXPECT_EQ(filter.Pass("a\x1b]2;ti"), "a");
  // The string begun in the first chunk ends at BEL, so b comes out at once, while ESC [1;3 is
  // held back until the next chunk completes it as ESC [1;31m.
  EXPECT_EQ(filter.Pass("tle\x07"
                        "b\x1b[1;3"),
            "b");
  EXPECT_EQ(filter.Pass("1mc"), "\x1b[1;31mc");
  EXPECT_EQ(filter.Pass("\x1b]2;never ended"), "");
  filter.Reset();
  EXPECT_EQ(filter.Pass("\x1b[0mtext"), "\x1b[0mtext");
}

}  // namespace
}  // namespace bourse::platform
