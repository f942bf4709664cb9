// Names that stand for no file: a FIFO that no one writes and a link to
// /dev/zero, as the drop file of a visit and as players.dat. The real program
// must end at once through the error trap with the file named on the
// sysop's screen and in LINTEL.ERR, instead of waiting in open() for ever or
// reading without end, and must leave what stands under the name alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/e2e/pty_door.h"
#include "tests/e2e/status_figures.h"

namespace {

using namespace bourse::e2e;
using bourse::platform::ScreenModel;

enum class Stand { Fifo, LinkToDevZero, TwoMegabytes };

struct NotAFile {
  const char* what;
  const char* name;  // in the game directory
  bool dropFile;     // the drop file of a DOOR.SYS visit, else players.dat on a local visit
  Stand stand;
};

const NotAFile kCases[] = {
    {"DropFileFifo", "DOOR.SYS", true, Stand::Fifo},
    {"DropFileLinkToDevZero", "DOOR.SYS", true, Stand::LinkToDevZero},
    {"DropFileOfTwoMegabytes", "DOOR.SYS", true, Stand::TwoMegabytes},
    {"PlayersDatFifo", "players.dat", false, Stand::Fifo},
    {"PlayersDatLinkToDevZero", "players.dat", false, Stand::LinkToDevZero},
};

class NotAFileVisit : public ::testing::TestWithParam<NotAFile> {};

TEST_P(NotAFileVisit, EndsAtOnceNamingTheFile) {
  const NotAFile& c = GetParam();
  GameDir dir;
  if (c.dropFile) dir.UseDoorSys("COM0:");
  const fs::path path = dir.path() / c.name;
  const bool large = c.stand == Stand::TwoMegabytes;
  if (large) {
    WriteFile(path, ReadFile(path) + std::string(2 << 20, 'x'));
  } else {
    fs::remove(path);
    if (c.stand == Stand::Fifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", path);
    }
  }

  SysopTerminal t;
  Door door(dir, {.args = {c.dropFile ? "bourse.cfg" : "LOCAL"},
                  .env = SysopEnvironment("7"),
                  .controllingTerminal = t.slave()});
  const std::string detail = std::string("Cannot read ") + c.name +
                             (large ? ": larger than 1048576 bytes" : ": not a regular file");
  const char* message = large ? "Out of String Space" : "Path/File access error";
  ASSERT_TRUE(t.WaitFor([&](const ScreenModel& s) {
    return ScreenHolds(s, message) && ScreenHolds(s, detail);
  })) << t.Dump();
  ASSERT_TRUE(t.Send(" "));
  // A drop file or a players.dat that cannot be read, before the game's
  // first screen, is a visit that could not start.
  EXPECT_EQ(t.WaitForExit(door), 1) << t.Dump();

  const std::string log = ReadFile(dir.path() / "LINTEL.ERR");
  EXPECT_NE(log.find(large ? "ERROR #  14  in Line" : "ERROR #  75  in Line"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Lintel: " + detail + "\r\n"), std::string::npos) << log;
  // Left as it stands: still a FIFO, still the link, still the whole file.
  if (c.stand == Stand::Fifo) {
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path)));
  } else if (c.stand == Stand::LinkToDevZero) {
    EXPECT_TRUE(fs::is_symlink(path));
  } else {
    EXPECT_GT(fs::file_size(path), 2u << 20);
  }
  EXPECT_FALSE(fs::exists(dir.path() / (std::string(".") + c.name + ".tmp")));
}

INSTANTIATE_TEST_SUITE_P(Outside, NotAFileVisit, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
