/*
 * Checks on a pseudo-terminal that a raw terminal gets line editing and echo while a
 * CookedKeyboard lives and its raw settings back afterwards, and that a pipe gives no keyboard at
 * all.
 */
#include "tools/cooked_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/fd.h"

namespace bourse::tools {
namespace {

// A pseudo-terminal pair of our own, so no real terminal is needed.
struct Pty {
  platform::UniqueFd master;
  platform::UniqueFd slave;
};

Pty OpenPty() {
  Pty pty;
  pty.master.Reset(posix_openpt(O_RDWR | O_NOCTTY));
  EXPECT_TRUE(pty.master.valid());
  // The slave side can be opened only once the master has granted and unlocked it.
  EXPECT_EQ(grantpt(pty.master.get()), 0);
  EXPECT_EQ(unlockpt(pty.master.get()), 0);
  pty.slave.Reset(open(ptsname(pty.master.get()), O_RDWR | O_NOCTTY));
  EXPECT_TRUE(pty.slave.valid());
  return pty;
}

TEST(CookedKeyboard, CooksARawTerminalAndPutsItBack) {
  Pty pty = OpenPty();
  termios raw{};
  ASSERT_EQ(tcgetattr(pty.slave.get(), &raw), 0);
  // Raw mode clears ICANON, ECHO and ICRNL, so finding them set below is the keyboard's doing.
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(pty.slave.get(), TCSANOW, &raw), 0);
  {
    std::optional<CookedKeyboard> keyboard = CookedKeyboard::Open(pty.slave.get());
    ASSERT_TRUE(keyboard.has_value());
    termios now{};
    ASSERT_EQ(tcgetattr(pty.slave.get(), &now), 0);
    EXPECT_TRUE(now.c_lflag & ICANON);
    EXPECT_TRUE(now.c_lflag & ECHO);
    EXPECT_TRUE(now.c_iflag & ICRNL);
  }
  // The keyboard went out of scope at the brace above, so these are the settings it left.
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave.get(), &after), 0);
  EXPECT_FALSE(after.c_lflag & ICANON);
  EXPECT_FALSE(after.c_lflag & ECHO);
}

TEST(CookedKeyboard, APipeIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  platform::UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
  EXPECT_FALSE(CookedKeyboard::Open(readEnd.get()).has_value());
}

}  // namespace
}  // namespace bourse::tools
