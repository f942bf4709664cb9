// Game files a hand or a fault damaged, met by the real program: the visit
// stops with the file, line and field on the sysop's screen and in
// LINTEL.ERR, the message shows the field's bytes whatever they are, and the
// file is never written over.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_door.h"

namespace {

using namespace bourse::e2e;

struct Damage {
  const char* file;
  std::string content;
  const char* shown;   // what the error trap shows on the sysop's screen
  std::string detail;  // the LINTEL.ERR line that names the file, line and field
};

// A local visit over the damaged file: it stops with the trap's message,
// a key ends the pause, and the file holds what it held. Each is read before
// the game's first screen: the visit could not start.
void ExpectTheVisitStops(const Damage& d) {
  GameDir dir;
  WriteFile(dir.path() / d.file, d.content);
  SysopTerminal t;
  Door door(dir,
            {.args = {"LOCAL"}, .env = SysopEnvironment("1"), .controllingTerminal = t.slave()});
  EXPECT_TRUE(t.Shows(20, 20, d.shown)) << d.file;
  ASSERT_TRUE(t.Send(" "));
  EXPECT_EQ(t.WaitForExit(door), 1) << t.Dump();
  EXPECT_EQ(ReadFile(dir.path() / d.file), d.content) << d.file;
  const std::string log = ReadFile(dir.path() / "LINTEL.ERR");
  EXPECT_NE(log.find("Lintel: " + d.detail + "\r\n"), std::string::npos) << log;
  for (char c : log) {
    EXPECT_FALSE((static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n') || c == 127)
        << "a control byte in LINTEL.ERR: " << log;
  }
}

TEST(DamagedFiles, ANumberPastADoublesRangeStopsTheVisitAtItsField) {
  const std::string sysopCfg = ReadFile(fs::path(BOURSE_SOURCE_DIR) / "data/sysop.cfg");
  const std::string firstStock = "\"Bluestone Mining         \",\"BSM\",35";
  std::string hugePrice = sysopCfg;
  hugePrice.replace(hugePrice.find(firstStock), firstStock.size(),
                    "\"Bluestone Mining         \",\"BSM\",1e999");
  const Damage cases[] = {
      {"bxhighs.dat", "\"Ann\",1e999,\"12-20-2026\"\r\n", "Overflow",
       "bxhighs.dat line 1, amount: \"1e999\" is past the range of money"},
      {"players.dat", "\"SysOp\",\"12-19-2026\",1e999,1\r\n", "Overflow",
       "players.dat line 1, cash: \"1e999\" is past the range of money"},
      {"sysop.cfg", hugePrice, "Overflow",
       "sysop.cfg line 8, stock 1 price: \"1e999\" is past the range of money"},
  };
  for (const Damage& d : cases) ExpectTheVisitStops(d);
}

// A field's bytes, a NUL and an escape sequence among them, are shown
// escaped in the message: never cut at the NUL, never sent raw.
TEST(DamagedFiles, AFieldWithControlBytesIsShownEscaped) {
  const std::string field = std::string("50\0 junk\x1b[2J\x7f", 13);
  ExpectTheVisitStops({"players.dat", "\"SysOp\",\"12-19-2026\"," + field + ",1\r\n",
                       "Type Mismatch",
                       "players.dat line 1, cash: \"50\\x00 junk\\x1B[2J\\x7F\" is not a number"});
}

}  // namespace
