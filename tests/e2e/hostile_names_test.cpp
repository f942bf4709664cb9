// A caller whose name in the drop file holds escape sequences, BEL, BS, NUL,
// DEL and the CP437 byte 0x9B plays the real program; then a second caller
// looks at the high scores and the top-ten list. No stored file and nothing
// the second caller receives holds a control byte from the name: each became
// a question mark, and the 0x9B letter reaches a UTF-8 caller as its Unicode
// letter.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/text.h"
#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"

namespace {

using namespace bourse::e2e;

// A screen clear, a window title (OSC ... BEL), BS, NUL, DEL, a cursor
// report request and the CP437 cent sign, which Latin-1 reads as CSI.
const std::string kEvilName =
    std::string("EVIL\x1b[2J\x1b]0;PWNED\x07\x08\0\x7f\x1b[6n\x9bRED", 29);
const std::string kStoredName = "EVIL?[2J?]0;PWNED?????[6n\x9bRED";

std::string DoorSysOf(const std::string& name) {
  std::vector<std::string> lines = DoorSysLines("COM1:");
  lines[9] = name;
  return CrLfText(lines);
}

// The first control byte of text that is no line end, as an escaped excerpt;
// empty when there is none.
std::string ControlByteIn(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 32 && b != '\r' && b != '\n') || b == 127) {
      return bourse::platform::EscapedControls(text.substr(i < 20 ? 0 : i - 20, 40));
    }
  }
  return "";
}

// The colour bulletin without the colour and cursor sequences its layout has.
std::string WithoutBulletinSequences(const std::string& bulletin) {
  static const std::regex kOwn("\x1b\\[[0-9;]*[mC]");
  return std::regex_replace(bulletin, kOwn, "");
}

using bourse::platform::Capitals;

TEST(HostileNames, NoStoredFileAndNoOtherCallerGetsAControlByteFromAName) {
  GameDir dir;
  dir.UseDropFile("DOOR.SYS", DoorSysOf(kEvilName));
  {
    RemoteCaller evil(dir);
    ASSERT_EQ(PlayShort(evil, {.seeTopTen = true}), 0);
  }
  EXPECT_NE(ReadFile(dir.path() / "players.dat").find("\"" + kStoredName + "\""), std::string::npos)
      << bourse::platform::EscapedControls(ReadFile(dir.path() / "players.dat"));
  for (const char* file : {"players.dat", "bxhighs.dat", "bourse.log", "BOURSE.BUL", "BOURSE.BLT",
                           "bulletins/BOURSE.BLT", "DOOR.SYS"}) {
    const std::string bytes = ReadFile(dir.path() / file);
    EXPECT_NE(Capitals(bytes).find("EVIL"), std::string::npos) << file;
    EXPECT_EQ(ControlByteIn(bytes), "") << file;
  }
  for (const char* file : {"BOURSEG.BLT", "bulletins/BOURSEG.BLT"}) {
    const std::string bytes = WithoutBulletinSequences(ReadFile(dir.path() / file));
    EXPECT_NE(Capitals(bytes).find("EVIL"), std::string::npos) << file;
    EXPECT_EQ(ControlByteIn(bytes), "") << file;
  }

  dir.UseDoorSys("COM1:");
  RemoteCaller john(dir, {"BOURSE_CALLER_UTF8=1"});
  ASSERT_EQ(PlayShort(john, {.viewHighScores = true, .seeTopTen = true}), 0);
  const std::string seen = Capitals(john.received());
  // The name on the high-score screen and in the top-ten list, each time as
  // stored, with the cent sign in UTF-8.
  const std::string shown = "EVIL?[2J?]0;PWNED?????[6N\xc2\xa2RED";
  int times = 0;
  for (size_t at = seen.find("EVIL"); at != std::string::npos; at = seen.find("EVIL", at + 1)) {
    ++times;
    EXPECT_EQ(seen.substr(at, shown.size()), shown)
        << bourse::platform::EscapedControls(seen.substr(at, 40));
  }
  EXPECT_GE(times, 2) << bourse::platform::EscapedControls(seen);
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

// A name of 65,535 bytes (below the line limit): the caller plays under its
// first 40 bytes, and every later caller still gets in.
TEST(HostileNames, ALongNameIsCutAndLaterCallersStillPlay) {
  GameDir dir;
  dir.UseDropFile("DOOR.SYS", DoorSysOf(std::string(65535, 'L')));
  {
    RemoteCaller longName(dir);
    ASSERT_EQ(PlayShort(longName, {}), 0) << longName.received().substr(0, 2000);
  }
  const std::string players = ReadFile(dir.path() / "players.dat");
  EXPECT_NE(players.find("\"" + std::string(40, 'L') + "\","), std::string::npos) << players;
  EXPECT_LT(players.size(), 200u);
  dir.UseDoorSys("COM1:");
  RemoteCaller john(dir);
  ASSERT_EQ(PlayShort(john, {.seeTopTen = true}), 0) << john.received();
  EXPECT_NE(Capitals(john.received()).find(std::string(40, 'L')), std::string::npos)
      << "the top-ten list shows the whole name";
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

}  // namespace
