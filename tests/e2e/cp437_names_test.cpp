// Callers whose names the drop file gives with code page 437's accented
// letters play the real program to the end. A name in capitals is one
// player with the same name in proper case: it gets the date of its score
// beside the list and on the standings page, and the list holds it once.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"

namespace {

using namespace bourse::e2e;

// The names in CP437 bytes: Å 0x8F, å 0x86, Ö 0x99, ö 0x94, Ñ 0xA5, ñ 0xA4,
// É 0x90, é 0x82, Ü 0x9A, ü 0x81.
const std::string kAngstromCapitals = "\x8fNGSTR\x99M \xa5O\xa5O";
const std::string kAngstromListed = "\x8fngstr\x94m \xa5o\xa4o";
const std::string kTheoCapitals = "TH\x90O DUPR\x90-M\x9aLLER";
const std::string kTheoListed = "Th\x82o Dupr\x82-M\x81ller";

void PlayAs(GameDir& dir, const std::string& name) {
  std::vector<std::string> lines = DoorSysLines("COM1:");
  lines[9] = name;
  dir.UseDropFile("DOOR.SYS", CrLfText(lines));
  RemoteCaller caller(dir);
  ASSERT_EQ(PlayShort(caller, {}), 0) << name;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// "2026-12-20" for today's "12-20-2026".
std::string IsoToday() {
  const std::string today = TodayText();
  return today.substr(6, 4) + "-" + today.substr(0, 2) + "-" + today.substr(3, 2);
}

TEST(Cp437Names, ANameInCapitalsGetsTheDateOfItsScore) {
  GameDir dir;
  PlayAs(dir, kAngstromCapitals);
  const std::string list = ReadFile(dir.path() / "BOURSE.BUL");
  EXPECT_NE(list.find("," + kAngstromListed + "\r\n"), std::string::npos) << list;
  EXPECT_EQ(ReadFile(dir.path() / "bxhdates.dat"),
            "\"" + kAngstromListed + "\",\"" + TodayText() + "\"\r\n");
  // On the page the name is UTF-8 and its row ends with today's date.
  const std::string page = ReadFile(dir.path() / "bourse.html");
  const size_t row = page.find("<td class=\"name\">\xc3\x85ngstr\xc3\xb6m \xc3\x91o\xc3\xb1o</td>");
  ASSERT_NE(row, std::string::npos) << page;
  const std::string rest = page.substr(row, page.find("</tr>", row) - row);
  EXPECT_NE(rest.find("<td class=\"date\"><time datetime=\"" + IsoToday() + "\">"),
            std::string::npos)
      << rest;
}

TEST(Cp437Names, OnePlayerInProperCaseAndInCapitalsHoldsOneEntry) {
  GameDir dir;
  PlayAs(dir, kTheoListed);
  PlayAs(dir, kTheoCapitals);
  const std::string list = ReadFile(dir.path() / "BOURSE.BUL");
  EXPECT_EQ(Count(list, kTheoListed), 1u) << list;
  EXPECT_EQ(Count(list, kTheoCapitals), 0u) << list;
  EXPECT_EQ(Count(ReadFile(dir.path() / "bxhdates.dat"), kTheoListed), 1u);
  // players.dat tells the two apart, byte for byte, as it always has.
  const std::string players = ReadFile(dir.path() / "players.dat");
  EXPECT_EQ(Count(players, "\"" + kTheoListed + "\""), 1u);
  EXPECT_EQ(Count(players, "\"" + kTheoCapitals + "\""), 1u);
}

}  // namespace
