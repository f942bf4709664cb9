// The colours of the sysop's screen as the real program draws them on its
// terminal: a blinking text shows blinking in the colour it was given.
#include <gtest/gtest.h>

#include <string>

#include "platform/input_file.h"
#include "platform/line_reader.h"
#include "tests/e2e/pty_door.h"

namespace {

using namespace bourse::e2e;

constexpr uint8_t kBlinkingWhite = 0x87;  // colour 7 on black, blinking

// sysop.cfg with every company at $1 (lines 8 to 17 end in the price): the
// first market day puts some out of the game.
std::string PennyStocks() {
  std::string cfg;
  int n = 0;
  for (const std::string& line :
       bourse::platform::SplitLines(ReadFile(fs::path(BOURSE_SOURCE_DIR) / "data/sysop.cfg"))) {
    ++n;
    cfg += (n >= 8 && n <= 17 ? line.substr(0, line.rfind(',') + 1) + "1" : line) + "\r\n";
  }
  return cfg;
}

TEST(SysopScreenColours, OutOfGameBlinksInTheColourItWasGiven) {
  GameDir dir;
  WriteFile(dir.path() / "sysop.cfg", PennyStocks());
  SysopTerminal t;
  Door door(dir,
            {.args = {"LOCAL"}, .env = SysopEnvironment("3"), .controllingTerminal = t.slave()});
  ASSERT_TRUE(t.Shows(23, 27, "Press <ENTER> to Continue"));
  ASSERT_TRUE(t.Send("\r"));
  ASSERT_TRUE(t.Shows(1, 34, "STOCK REPORT"));
  ASSERT_TRUE(t.Send("n"));
  ASSERT_TRUE(t.Shows(1, 35, "MARKET NEWS"));
  ASSERT_TRUE(t.WaitForText(23, "to Continue")) << t.Dump();
  int shown = 0;
  for (int row = 8; row <= 17; ++row) {
    if (t.Row(row).compare(35, 11, "Out of Game") != 0) continue;
    ++shown;
    for (int col = 36; col <= 46; ++col) {
      if (t.screen().At(row, col).attr == kBlinkingWhite) continue;
      ADD_FAILURE() << "row " << row << ", column " << col << " has attribute "
                    << int(t.screen().At(row, col).attr) << "\n"
                    << t.Dump();
      break;
    }
  }
  EXPECT_GT(shown, 0) << "no company went out of the game:\n" << t.Dump();
  EXPECT_NE(t.received().find("\x1b[0;5;37;40mOut of Game"), std::string::npos);
}

}  // namespace
