// The drop files on the disk: a DOOR.SYS found without regard to case, read
// and written back in place, and a missing file reported with its location.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "dropfiles_support.h"

namespace bourse::door::dropfiles {
namespace {

// Owns a fresh directory for one test. The destructor removes it with all that was written into
// it, also when an ASSERT leaves the test early.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dropfilesXXXXXX").string();
    // mkdtemp writes the final name over the six X's in the buffer it is given, so the pattern has
    // to be a string that can be changed.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A fixed time keeps the written files the same on each run.
const platform::LocalTime kNow{2026, 12, 21, 14, 20, 0, 0, 1};

// Binary mode keeps each CR LF as it is on the disk. A file that cannot be opened reads as an
// empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DropFilesOnDisk, ReadAndWriteBackDoorSys) {
  TempDir dir;
  {
    // The inner block closes the stream, so the bytes are on the disk before the reader opens the
    // file.
    std::ofstream out(dir.path() + "/door.sys", std::ios::binary);
    out << testing::FixtureBytes("DOOR.SYS");
  }
  CallState cs;
  DropFileSaved saved;
  cs.dropFilePath = dir.path() + "/DOOR.SYS";
  ReadDropFile(DropKind::DoorSys, {}, kNow, cs, saved);
  EXPECT_EQ(cs.userName, "JOHN SMITH");
  cs.minutesLeft = 33;
  ASSERT_TRUE(WriteDropFileBack(cs, saved, kNow));

  auto want = testing::FixtureLines("DOOR.SYS");
  want[16] = "12-20-94";
  want[18] = "33";
  EXPECT_EQ(Bytes(dir.path() + "/door.sys"), testing::Join(want));
}

// A board's user file holds a record per user and can be far larger than
// any drop file: it is read only at the caller's record.
TEST(DropFilesOnDisk, ABigUserFileIsReadAtTheCallersRecord) {
  TempDir dir;
  constexpr int kRecords = 4000;  // 1.6 MB
  constexpr int kCaller = 3999;
  std::string pcboardSys(128, ' ');
  pcboardSys.replace(18, 5, "19200");
  // The record number is stored low byte first: 3999 is 0x0F9F, so byte 23 is 0x9F and byte 24 is
  // 0x0F.
  pcboardSys[23] = static_cast<char>(kCaller & 0xFF);
  pcboardSys[24] = static_cast<char>(kCaller >> 8);
  std::string dat;
  for (int n = 1; n <= 119; ++n) dat += (n == 29 ? dir.path() + "/USERS" : "x") + "\r\n";
  std::string users(size_t{400} * kRecords, ' ');
  // Records count from 1, so record 3999 starts at 400 * 3998 = 1599200 and its date at 1599287.
  users.replace(size_t{400} * (kCaller - 1) + 87, 6, "941220");
  for (const auto& [name, bytes] :
       {std::pair{"PCBOARD.SYS", pcboardSys}, {"PCBOARD.DAT", dat}, {"USERS", users}}) {
    std::ofstream(dir.path() + "/" + name, std::ios::binary) << bytes;
  }
  CallState cs;
  DropFileSaved saved;
  cs.dropFilePath = dir.path() + "/PCBOARD.SYS";
  ReadDropFile(DropKind::PcboardSys, {}, kNow, cs, saved);
  EXPECT_EQ(cs.userRecord, kCaller);
  EXPECT_EQ(cs.lastCallDate, "12-20-94");

  cs = CallState();
  cs.dropFilePath = dir.path() + "/PCBOARD.SYS";
  // 4001 is the first record past the end of the file.
  pcboardSys[23] = static_cast<char>((kRecords + 1) & 0xFF);
  pcboardSys[24] = static_cast<char>((kRecords + 1) >> 8);
  std::ofstream(dir.path() + "/PCBOARD.SYS", std::ios::binary) << pcboardSys;
  try {
    ReadDropFile(DropKind::PcboardSys, {}, kNow, cs, saved);
    ADD_FAILURE() << "no failure";
  } catch (const platform::Failure& f) {
    EXPECT_EQ(f.code(), platform::kInputPastEnd);
    EXPECT_EQ(std::string(f.what()),
              "Input past end of the user file: record 4001 of 400 bytes is missing");
  }
}

TEST(DropFilesOnDisk, AMissingFileIsFileNotFoundAtItsLocation) {
  TempDir dir;
  CallState cs;
  DropFileSaved saved;
  cs.dropFilePath = dir.path() + "/TRIBBS.SYS";
  try {
    ReadDropFile(DropKind::TribbsSys, {}, kNow, cs, saved);
    ADD_FAILURE() << "no failure";
  } catch (const platform::Failure& f) {
    EXPECT_EQ(f.code(), platform::kFileNotFound);
    EXPECT_EQ(f.line(), 73);
  }
}

}  // namespace
}  // namespace bourse::door::dropfiles
