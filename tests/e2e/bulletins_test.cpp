// The bulletins of the real program at the end of a play: the colour
// bulletin's name made from a plain bulletin's path with slashes, and the
// copies to the sysop's bulletin paths, which log a failure and let the play
// go on, and the modes they are made with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"
#include "tests/support/null_device.h"

namespace {

using namespace bourse::e2e;

std::string FreshList(const std::string& bulletinName) {
  std::string list = bulletinName + "\r\n";
  for (int i = 0; i < 10; ++i) list += "0,NO NAME\r\n";
  return list;
}

// sysop.cfg with its first two lines, the colour and the plain bulletin's
// copy paths, replaced.
void UseBulletinPaths(const GameDir& dir, const std::string& colour, const std::string& plain) {
  std::string cfg = ReadFile(dir.path() / "sysop.cfg");
  const size_t second = cfg.find("\r\n") + 2;
  cfg = colour + "\r\n" + plain + cfg.substr(cfg.find("\r\n", second));
  WriteFile(dir.path() / "sysop.cfg", cfg);
}

void ExpectACleanEnd(LocalSysop& sysop, int code) {
  EXPECT_EQ(code, 0) << sysop.Seen();
  EXPECT_NE(sysop.Seen().find("Returning you to DOS"), std::string::npos) << sysop.Seen();
}

TEST(BulletinNames, APathWithSlashesGetsItsColourBulletinBesideThePlainOne) {
  struct Case {
    std::string listLine;  // the list file's first line, below the game directory
    std::string plain;
    std::string colour;
  } cases[] = {
      {"./TOPTENS.BLT", "TOPTENS.BLT", "TOPTENSG.BLT"},
      {"{dir}/blt/TOPSCORE.BLT", "blt/TOPSCORE.BLT", "blt/TOPSCORG.BLT"},
  };
  for (const Case& c : cases) {
    GameDir dir;
    fs::create_directory(dir.path() / "blt");
    std::string line = c.listLine;
    if (line.starts_with("{dir}")) line.replace(0, 5, dir.path().string());
    WriteFile(dir.path() / "BOURSE.BUL", FreshList(line));
    LocalSysop sysop(dir);
    ExpectACleanEnd(sysop, PlayShort(sysop, {.seeTopTen = true}));
    EXPECT_TRUE(fs::exists(dir.path() / c.plain)) << line;
    EXPECT_NE(ReadFile(dir.path() / c.colour).find("\x1b[1;31;40m\x1b[11C 1. Sysop"),
              std::string::npos)
        << line;
    EXPECT_EQ(ReadFile(dir.path() / "bulletins/BOURSEG.BLT"), ReadFile(dir.path() / c.colour));
    EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
  }
}

// A plain bulletin of eight letters ending in G is its own colour bulletin's
// name: the end of play names one file twice, and is refused before anything
// is written, with the file named; every file stays as it was.
TEST(BulletinNames, AColourBulletinNamedAsThePlainOneStopsTheSaveBeforeAnyWrite) {
  GameDir dir;
  WriteFile(dir.path() / "BOURSE.BUL", FreshList("TOPTENSG.BLT"));
  const std::string players = ReadFile(dir.path() / "players.dat");
  const std::string high = ReadFile(dir.path() / "bxhighs.dat");
  LocalSysop sysop(dir);
  ASSERT_TRUE(sysop.Await("to Continue")) << sysop.Seen();
  sysop.Type("\r");
  ASSERT_TRUE(sysop.Await("Days left")) << sysop.Seen();
  sysop.Type("q");
  ASSERT_TRUE(sysop.Await("Your final score is")) << sysop.Seen();
  const std::string entered = ReadFile(dir.path() / "players.dat");  // as the entry wrote it
  sysop.Type("\r");
  ASSERT_TRUE(sysop.Await("Path/File access error")) << sysop.Seen();
  sysop.Type(" ");
  EXPECT_EQ(sysop.WaitForExit(), 0) << sysop.Seen();
  EXPECT_NE(players, entered);
  EXPECT_EQ(ReadFile(dir.path() / "players.dat"), entered);
  EXPECT_EQ(ReadFile(dir.path() / "bxhighs.dat"), high);
  EXPECT_EQ(ReadFile(dir.path() / "BOURSE.BUL"), FreshList("TOPTENSG.BLT"));
  for (const char* none : {"TOPTENSG.BLT", "bourse.html", "bourse.jnl", ".TOPTENSG.BLT.tmp",
                           ".players.dat.tmp", "bulletins/BOURSE.BLT"}) {
    EXPECT_FALSE(fs::exists(dir.path() / none)) << none;
  }
  EXPECT_NE(ReadFile(dir.path() / "LINTEL.ERR").find("TOPTENSG.BLT: named twice in one save"),
            std::string::npos)
      << ReadFile(dir.path() / "LINTEL.ERR");
}

TEST(BulletinCopies, AFailedCopyIsLoggedWithItsPathAndReasonAndThePlayGoesOn) {
  GameDir dir;
  UseBulletinPaths(dir, "nofolder/BOURSEG.BLT", "bulletins");
  LocalSysop sysop(dir);
  ExpectACleanEnd(sysop, PlayShort(sysop, {}));
  EXPECT_EQ(ReadFile(dir.path() / "LINTEL.ERR"),
            "Lintel: Cannot copy BOURSE.BLT to bulletins: Is a directory\r\n"
            "Lintel: Cannot copy BOURSEG.BLT to nofolder/BOURSEG.BLT: No such file or "
            "directory\r\n"
            "Lintel: Cannot copy bourse.html to nofolder/bourse.html: No such file or "
            "directory\r\n");
  EXPECT_NE(ReadFile(dir.path() / "players.dat").find("\"SysOp\""), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path() / "BOURSEG.BLT"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "bulletins"));
}

// Copy paths that name a FIFO and a link to a null device: neither becomes a
// regular file; each copy is a line in LINTEL.ERR naming it, and the play
// goes on. A link to a file in another folder is followed and stays a link.
TEST(BulletinCopies, ATargetThatIsNoFileIsLeftAloneAndALinkIsFollowed) {
  GameDir dir;
  ASSERT_EQ(mkfifo((dir.path() / "bulletins/BOURSEG.BLT").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "board");
  const std::string device = bourse::testing_support::NullDeviceIn(dir.path() / "board");
  fs::create_symlink(device, dir.path() / "bulletins/BOURSE.BLT");
  fs::create_symlink(dir.path() / "board/bourse.html", dir.path() / "bulletins/bourse.html");
  LocalSysop sysop(dir);
  ExpectACleanEnd(sysop, PlayShort(sysop, {}));
  EXPECT_TRUE(fs::is_fifo(dir.path() / "bulletins/BOURSEG.BLT"));
  EXPECT_EQ(fs::read_symlink(dir.path() / "bulletins/BOURSE.BLT"), device);
  EXPECT_TRUE(fs::is_character_file(device));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "bulletins/bourse.html"));
  EXPECT_EQ(ReadFile(dir.path() / "board/bourse.html"), ReadFile(dir.path() / "bourse.html"));
  const std::string errors = ReadFile(dir.path() / "LINTEL.ERR");
  EXPECT_NE(errors.find("Cannot copy BOURSE.BLT to bulletins/BOURSE.BLT: not a regular file"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("Cannot copy BOURSEG.BLT to bulletins/BOURSEG.BLT: not a regular file"),
            std::string::npos)
      << errors;
}

// A board started with umask 077 (the default of some): the page and the
// bulletins, with their copies, are still for everyone to read, and the
// game's own files are the door's alone.
TEST(BulletinCopies, ThePageAndTheBulletinsAreReadableByAllWhateverTheUmask) {
  GameDir dir;
  UseBulletinPaths(dir, "bulletins/BOURSEG.BLT", "");
  const mode_t before = umask(077);  // inherited by the door
  {
    LocalSysop sysop(dir);
    ExpectACleanEnd(sysop, PlayShort(sysop, {}));
  }
  umask(before);
  struct Case {
    const char* file;
    mode_t mode;
  } cases[] = {
      {"bourse.html", 0644},
      {"BOURSE.BLT", 0644},
      {"BOURSEG.BLT", 0644},
      {"bulletins/BOURSEG.BLT", 0644},
      {"bulletins/bourse.html", 0644},
      {"BOURSE.BUL", 0600},
      {"bourse.log", 0600},
  };
  for (const Case& c : cases) {
    struct stat st {};
    ASSERT_EQ(stat((dir.path() / c.file).c_str(), &st), 0) << c.file;
    EXPECT_EQ(st.st_mode & 0777, c.mode) << c.file;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "bulletins/BOURSE.BLT"));
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

// An empty colour bulletin path (the setup utility's quoted ""): its two
// copies are left out, each with a line in bourse.log, and nothing fails.
TEST(BulletinCopies, ACopyLeftOutForAnEmptyPathIsALogLine) {
  GameDir dir;
  UseBulletinPaths(dir, "", "bulletins/BOURSE.BLT");
  LocalSysop sysop(dir);
  ExpectACleanEnd(sysop, PlayShort(sysop, {}));
  const std::string log = ReadFile(dir.path() / "bourse.log");
  for (const char* file : {"BOURSEG.BLT", "bourse.html"}) {
    EXPECT_NE(log.find(std::string(file) + " not copied: its path in sysop.cfg is empty\r\n"),
              std::string::npos)
        << log;
  }
  EXPECT_TRUE(fs::exists(dir.path() / "bulletins/BOURSE.BLT"));
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

}  // namespace
