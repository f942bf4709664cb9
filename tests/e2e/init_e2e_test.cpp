// `bourse --init` as a sysop runs it: into an empty directory, after which a
// local visit there reaches the title screen at once, and into a directory
// that holds a game, which it leaves byte for byte as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/pty_door.h"
#include "tests/support/dir_snapshot.h"

namespace {

using namespace bourse::e2e;

// What one run gave back: exit keeps -1 until the wait for the program has returned, and out holds
// its standard output alone, not its standard error.
struct Printed {
  int exit = -1;
  std::string out;
};

// The program run with the arguments; what it printed on standard output.
Printed RunBourse(const GameDir& where, std::vector<std::string> args) {
  int fds[2];
  // Close-on-exec keeps these two descriptors themselves from staying open in the program that is
  // started, where a stray write end would hold the pipe open.
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  bourse::platform::UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
  Printed printed;
  Door door(where, {.args = std::move(args), .out = writeEnd.get()});
  // The test's own copy of the write end has to go before the read: while it is open the pipe has
  // no end of file, even after the program has exited.
  writeEnd.Reset();
  // Read before the wait, since a program that prints more than the pipe holds would block on its
  // write and not exit.
  printed.out = ReadToEnd(readEnd.get());
  printed.exit = door.WaitForExit(kScreenWait);
  return printed;
}

// The names directly in dir, folders included but not their contents. They are sorted because a
// directory is listed in no set order, so two lists can be compared with ==.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Init, AnEmptyDirectoryBecomesAGameThatPlaysAtOnce) {
  GameDir dir(GameDir::Contents::Nothing);
  const Printed init = RunBourse(dir, {"--init", dir.path()});
  ASSERT_EQ(init.exit, 0) << init.out;

  std::vector<std::string> expected = ShippedFileNames();
  for (const std::string& name : expected) {
    EXPECT_EQ(ReadFile(dir.path() / name), ReadFile(fs::path(BOURSE_SOURCE_DIR) / "data" / name))
        << name;
    EXPECT_NE(init.out.find("  copied  " + name + "\n"), std::string::npos) << init.out;
  }
  // Besides the shipped files, --init makes these two entries itself. The list is sorted again to
  // match Names(), and the comparison is exact, so a surplus file fails as a missing one does.
  expected.push_back("bulletins");
  expected.push_back("install-xtrn.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.path()), expected);
  EXPECT_TRUE(fs::is_directory(dir.path() / "bulletins"));
  // The start of every command --init prints. The MAINT step puts "5 0 * * * " before it, a
  // crontab line for 00:05 each day.
  const std::string in = "cd " + dir.path().string() + " && " + BOURSE_BINARY;
  for (const std::string& step :
       std::vector<std::string>{in + " LOCAL\n", in + " UTILITY\n", in + " bourse.cfg DROPFILE\n",
                                "5 0 * * * " + in + " MAINT\n", "  made    install-xtrn.ini\n"}) {
    EXPECT_NE(init.out.find(step), std::string::npos) << step << "\nin:\n" << init.out;
  }
  // Synchronet's installer file: the Socket entry with this program and folder.
  const std::string ini = ReadFile(dir.path() / "install-xtrn.ini");
  for (const std::string& line : std::vector<std::string>{
           "[prog:BOURSE]\r\n",
           "cmd         = " + std::string(BOURSE_BINARY) + " bourse.cfg %f\r\n",
           "startup_dir = " + dir.path().string() + "\r\n", "type        = XTRN_DOOR32\r\n",
           "settings    = XTRN_MULTIUSER | XTRN_NATIVE | XTRN_TEMP_DIR\r\n"}) {
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\nin:\n" << ini;
  }

  SysopTerminal t;
  Door visit(dir,
             {.args = {"LOCAL"}, .env = SysopEnvironment("7"), .controllingTerminal = t.slave()});
  ASSERT_TRUE(t.Shows(12, 50, "Visits left today: 2"));
  EXPECT_TRUE(t.Shows(21, 14, "Buy low, sell high"));
  EXPECT_TRUE(t.Shows(23, 27, "Press <ENTER> to Continue"));
  ASSERT_TRUE(t.Send(kF8));
  EXPECT_EQ(t.WaitForExit(visit), 0) << t.Dump();
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

TEST(Init, AnExistingGameIsLeftByteForByte) {
  GameDir dir;
  dir.UseDoorSys();
  WriteFile(dir.path() / "players.dat", "\"JOHN SMITH\",\"12-21-2026\",15200,2\r\n");
  WriteFile(dir.path() / "bxhighs.dat", "\"JOHN SMITH\",15200,\"12-21-2026\"\r\n");
  WriteFile(dir.path() / "bulletins" / "BOURSE.BLT", "the week's list\r\n");
  // The capitals test that a file counts as present whatever its case: a plain lookup of sysop.cfg
  // would miss it here and copy a second one beside it.
  fs::rename(dir.path() / "sysop.cfg", dir.path() / "SYSOP.CFG");
  // Taken after the last change the test makes itself, so any difference later comes from --init.
  const auto before = bourse::testing_support::DirectorySnapshot(dir.path());

  const Printed init = RunBourse(dir, {"--init", dir.path()});
  EXPECT_EQ(init.exit, 0) << init.out;
  EXPECT_EQ(bourse::testing_support::DirectorySnapshot(dir.path()), before);
  EXPECT_NE(init.out.find("  kept    SYSOP.CFG  (already there)\n"), std::string::npos) << init.out;
  EXPECT_NE(init.out.find("Everything was there already: nothing was changed.\n"),
            std::string::npos)
      << init.out;
}

}  // namespace
