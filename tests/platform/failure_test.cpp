#include "platform/failure.h"

#include <gtest/gtest.h>

#include <string>

namespace bourse::platform {
namespace {

// A message carries bytes from files and paths: each control byte is shown
// as \xNN, so the message is never cut at a NUL and never moves a cursor.
TEST(Failure, ShowsTheControlBytesOfItsMessageEscaped) {
  struct Case {
    std::string what;
    std::string shown;
  } cases[] = {
      {std::string("cash: \"50\0xyz\"", 14), "cash: \"50\\x00xyz\""},
      {"\x1b[2J\x07\x08\x7f\t\r\n", "\\x1B[2J\\x07\\x08\\x7F\\x09\\x0D\\x0A"},
      {"C:\\BBS\\DOOR.SYS \x82t\xe9 \x9b",
       "C:\\BBS\\DOOR.SYS \x82t\xe9 \x9b"},  // CP437 letters stay
      {"", ""},
  };
  for (const Case& c : cases) {
    const Failure f(kTypeMismatch, c.what, 0, 7);
    EXPECT_EQ(std::string(f.what()), c.shown);
    EXPECT_EQ(f.code(), kTypeMismatch);
    EXPECT_EQ(f.line(), 7);
  }
}

TEST(ErrorCodeForErrno, MapsTheCommonFailures) {
  EXPECT_EQ(ErrorCodeForErrno(ENOENT), 53);
  EXPECT_EQ(ErrorCodeForErrno(EACCES), 70);
  EXPECT_EQ(ErrorCodeForErrno(EROFS), 70);
  EXPECT_EQ(ErrorCodeForErrno(ENOSPC), 61);
  EXPECT_EQ(ErrorCodeForErrno(ENOTDIR), 76);
  EXPECT_EQ(ErrorCodeForErrno(EISDIR), 75);
  EXPECT_EQ(ErrorCodeForErrno(ENAMETOOLONG), 64);
  EXPECT_EQ(ErrorCodeForErrno(ENXIO), 68);
  EXPECT_EQ(ErrorCodeForErrno(EIO), 57);
  EXPECT_EQ(ErrorCodeForErrno(12345), 57);
}

}  // namespace
}  // namespace bourse::platform
