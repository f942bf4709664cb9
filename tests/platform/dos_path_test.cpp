/*
 * Checks how ResolvePath turns DOS or differently cased paths into the spelling stored on disk,
 * and that FileExists and FileSize find files the same way.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/file_fixtures.h"

namespace bourse::platform {
namespace {

TEST(ResolvePath, FindsEveryComponentWithoutRegardToCase) {
  TempDir dir;
  fs::create_directory(dir / "Dir");
  Write(dir / "Dir/PLAYERS.DAT", "x");
  const std::string found = dir / "Dir/PLAYERS.DAT";
  EXPECT_EQ(ResolvePath(dir / "dir/players.dat"), found);
  EXPECT_EQ(ResolvePath(DosForm(dir / "dir/Players.Dat")), found);
  EXPECT_EQ(ResolvePath(dir / "DIR//players.dat"), found);
  // What does not exist keeps the spelling given, below an existing part too.
  EXPECT_EQ(ResolvePath(dir / "dir/New.Dat"), dir / "Dir/New.Dat");
  EXPECT_EQ(ResolvePath(dir / "nothere/players.dat"), dir / "nothere/players.dat");
  EXPECT_TRUE(FileExists(DosForm(dir / "DIR/players.dat")));
  EXPECT_EQ(FileSize(dir / "dir/players.dat"), 1);
  EXPECT_EQ(FileSize(dir / "dir/none.dat"), -1);

  // Declared after dir, so it is destroyed first and the working directory is left before TempDir
  // removes it.
  InDirectory inside(dir.path());
  EXPECT_EQ(ResolvePath("dir\\players.dat"), "Dir/PLAYERS.DAT");
  EXPECT_EQ(ResolvePath("C:DIR\\PLAYERS.dat"), "Dir/PLAYERS.DAT");
  // Dot components are kept, not collapsed; the named parts take their stored case.
  EXPECT_EQ(ResolvePath(".\\dir\\..\\Dir\\players.dat"), "./Dir/../Dir/PLAYERS.DAT");
}

TEST(ResolvePath, PrefersTheExactSpellingElseTheFirstInSortedOrder) {
  TempDir dir;
  Write(dir / "a.txt", "1");
  Write(dir / "A.TXT", "2");
  EXPECT_EQ(ResolvePath(dir / "a.txt"), dir / "a.txt");
  EXPECT_EQ(ResolvePath(dir / "A.TXT"), dir / "A.TXT");
  // Neither name matches exactly, and 'A' (0x41) sorts before 'a' (0x61), so A.TXT wins.
  EXPECT_EQ(ResolvePath(dir / "a.Txt"), dir / "A.TXT");
}

}  // namespace
}  // namespace bourse::platform
