/*
 * Exercises a serial line over a pseudo-terminal pair: the link opens the slave by its path while
 * the test plays the caller on the master. The fixture keeps its own slave descriptor, which
 * stands for the BBS holding the line before and after the door, and reads the terminal settings
 * through it. The last two tests need no terminal; they cover lines that cannot be opened and port
 * 0.
 */
#include "platform/serial_link.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <thread>

#include "platform/failure.h"
#include "tests/platform/line_fixtures.h"

namespace bourse::platform {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::WriteBytes;

class PtyLine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.master.valid()); }
  termios Settings() const {
    termios t{};
    tcgetattr(pty_.slave.get(), &t);
    return t;
  }
  ::bourse::testing::PtyPair pty_ = ::bourse::testing::OpenPtyPair(0, 0);
};

TEST_F(PtyLine, RawBytesBothWays) {
  SerialLink link(pty_.path);
  link.OpenPort(1, 0, 8, 0, 0, 2);
  EXPECT_FALSE(link.HasModem());
  WriteBytes(pty_.master.get(), "a\r\n\x03\xff");
  // The loop below ends as soon as nothing is waiting, so the bytes need time to cross the
  // terminal first.
  std::this_thread::sleep_for(10ms);
  std::string got;
  while (link.CharWaiting()) got += static_cast<char>(link.ReadChar());
  EXPECT_EQ(got, "a\r\n\x03\xff");  // no CR mapping, no signal characters, all eight bits
  link.SendText("x\n\xff");
  EXPECT_EQ(ReadBytes(pty_.master.get(), 3), "x\n\xff");  // no output processing, no doubling
}

TEST_F(PtyLine, RawEightNoneOneWhileOpenAndTheBbsSettingsAfter) {
  termios bbs = Settings();
  // HUPCL is set beforehand so that the checks below can see the link clear it.
  bbs.c_cflag |= HUPCL;
  cfsetspeed(&bbs, B2400);
  tcsetattr(pty_.slave.get(), TCSANOW, &bbs);
  // Read back, because the terminal may not keep every setting exactly as asked.
  bbs = Settings();

  SerialLink link(pty_.path);
  link.OpenPort(1, 0, 8, 0, 0, 2);
  termios open = Settings();
  EXPECT_EQ(open.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(open.c_cflag & (PARENB | CSTOPB | HUPCL), 0u);
  EXPECT_NE(open.c_cflag & CLOCAL, 0u);
  EXPECT_NE(open.c_cflag & CREAD, 0u);
  EXPECT_EQ(open.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(cfgetospeed(&open), static_cast<speed_t>(B2400));  // speed 0 keeps the BBS's speed

  link.ClosePort();
  termios back = Settings();
  EXPECT_EQ(back.c_lflag, bbs.c_lflag);
  EXPECT_EQ(back.c_iflag, bbs.c_iflag);
  // HUPCL is the one setting not given back: with it, the last close of the line would drop the
  // modem's control signals and hang up on the caller.
  EXPECT_EQ(back.c_cflag, bbs.c_cflag & ~static_cast<tcflag_t>(HUPCL));

  link.OpenPort(1, 0, 8, 0, 9600, 2);
  open = Settings();
  EXPECT_EQ(cfgetospeed(&open), static_cast<speed_t>(B9600));
}

TEST_F(PtyLine, ReopenedWithoutHangingUpTheLine) {
  SerialLink link(pty_.path);
  link.OpenPort(1, 0, 8, 0, 0, 2);
  link.ClosePort();
  link.SendText("unsent");  // a closed port sends nothing
  link.OpenPort(1, 0, 8, 0, 0, 2);
  link.SendText("again");
  // Had "unsent" been kept, its bytes would come first and these five would differ.
  EXPECT_EQ(ReadBytes(pty_.master.get(), 5), "again");
  WriteBytes(pty_.slave.get(), "bbs");  // the BBS's own descriptor still works
  EXPECT_EQ(ReadBytes(pty_.master.get(), 3), "bbs");
  EXPECT_FALSE(link.CarrierGone());
}

TEST_F(PtyLine, HangUpOfTheOtherSideIsTheCarrierGone) {
  SerialLink link(pty_.path);
  link.OpenPort(1, 0, 8, 0, 0, 2);
  pty_.master.Reset();
  EXPECT_FALSE(link.CharWaiting());
  EXPECT_TRUE(link.CarrierGone());
  EXPECT_TRUE(link.CarrierLostPending());
  EXPECT_EQ(link.PollFd(), -1);  // nothing left for the waiter to wake on
  link.SendText("nobody");
  EXPECT_TRUE(link.CarrierLostPending());
}

TEST_F(PtyLine, OutputBlockedUntilTheOtherSideHangsUpStopsEarly) {
  SerialLink link(pty_.path);
  link.OpenPort(1, 0, 8, 0, 0, 2);
  std::thread closer([this] {
    std::this_thread::sleep_for(300ms);
    pty_.master.Reset();
  });
  auto start = std::chrono::steady_clock::now();
  // One mebibyte is far more than the terminal buffers, so the send blocks until the closer thread
  // drops the master after 300 ms.
  link.SendText(std::string(1 << 20, 'q'));  // nobody reads the master
  auto took = std::chrono::steady_clock::now() - start;
  closer.join();
  EXPECT_TRUE(link.CarrierLostPending());
  EXPECT_LT(took, 5s);
}

TEST(SerialLink, ALineThatCannotBeOpenedIsAFailureNamingIt) {
  // The first path does not exist; the second opens but is not a terminal, so it fails only when
  // its settings are read.
  for (const char* path : {"/nonexistent/ttyS9", "/dev/null"}) {
    SerialLink link(path);
    try {
      link.OpenPort(1, 0, 8, 0, 0, 2);
      ADD_FAILURE() << path << " opened";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code(), kDeviceUnavailable);
      EXPECT_NE(std::string(f.what()).find(path), std::string::npos) << f.what();
    }
  }
}

TEST(SerialLink, PortZeroOpensNothing) {
  SerialLink link("/nonexistent/ttyS9");
  // An attempt to open this path would throw, as in the test above, so returning normally shows
  // that port 0 tries nothing.
  link.OpenPort(0, 0, 8, 0, 0, 2);
  link.SendText("x");
  EXPECT_FALSE(link.CarrierGone());
  EXPECT_FALSE(link.CharWaiting());
  EXPECT_EQ(link.PollFd(), -1);
}

}  // namespace
}  // namespace bourse::platform
