/*
 * Runs a link over descriptors handed to it, from socket pairs, TCP and pipes, with the test at
 * the far end as the caller. After OpenPort, Pump takes what has arrived into a bounded buffer,
 * and CharWaiting and ReadChar give it out with line ends reduced to one CR and, in full telnet
 * mode, the commands removed. SendText works in the other direction and gives the line up when the
 * peer goes away or stalls too long. The loss of the carrier then shows in CarrierGone and
 * CarrierLostPending.
 */
#include "platform/stream_link.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/line_fixtures.h"

namespace bourse::platform {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::ReadBytes;
using testing::WriteBytes;

// IAC WILL ECHO and IAC WILL SUPPRESS-GO-AHEAD, which a full telnet link announces when its port
// is first opened.
const std::string kOpening = "\xff\xfb\x01\xff\xfb\x03";

// What arrived, taken as the door takes it after the wait that woke for it.
std::string Drain(Link& link) {
  link.Pump();
  std::string got;
  while (link.CharWaiting()) got += static_cast<char>(link.ReadChar());
  return got;
}

class SocketLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pair_.a.valid());
    link_.OpenPort(1, 0, 8, 0, 0, 2);
    // Taking the announcement here lets the tests read from the peer without meeting it first.
    ASSERT_EQ(ReadBytes(peer(), kOpening.size()), kOpening);
  }
  int peer() const { return pair_.b.get(); }

  // The pair must be declared before the link: the link is built from its descriptor, and being
  // destroyed first it can still restore the descriptor's mode.
  testing::FdPair pair_ = testing::SocketPair();
  StreamLink link_{pair_.a.get(), pair_.a.get(), Telnet::Full};
};

TEST_F(SocketLink, SendsEveryByteInOrderWith255Doubled) {
  // The literal is split because "\xffb" would be read as a single hex escape.
  link_.SendText(
      std::string("a\xff"
                  "b\r\n",
                  5));
  EXPECT_EQ(ReadBytes(peer(), 6), std::string("a\xff\xff"
                                              "b\r\n",
                                              6));
  EXPECT_FALSE(link_.CarrierGone());
}

struct InputCase {
  const char* name;
  std::string sent;
  std::string received;
  std::string replies;
};

// CR LF and CR NUL both shrink to one CR, while a CR before anything else stands for itself: in
// "\r\r\nz" the first passes alone and the second swallows the LF. Options already announced need
// no reply when the peer agrees to them, and a repeated request is refused only once.
const std::vector<InputCase> kInputCases = {
    {"plain", "hello", "hello", ""},
    {"cr lf is one cr", "ab\r\ncd", "ab\rcd", ""},
    {"cr nul is one cr", std::string("x\r\0y", 4), "x\ry", ""},
    {"lone cr and cr cr lf", "\r\r\nz", "\r\rz", ""},
    {"lf alone stays", "a\nb", "a\nb", ""},
    {"iac iac is 255", "\xff\xff", "\xff", ""},
    {"do echo and sga were announced", "\xff\xfd\x01\xff\xfd\x03k", "k", ""},
    {"do other is refused once", "\xff\xfd\x18\xff\xfd\x18q", "q", "\xff\xfc\x18"},
    {"will sga is welcome, will naws is not", "\xff\xfb\x03\xff\xfb\x1f", "",
     "\xff\xfd\x03\xff\xfe\x1f"},
    {"wont and dont need no answer", "\xff\xfc\x01\xff\xfe\x01", "", ""},
    {"subnegotiation skipped", "\xff\xfa\x18\x00x\xff\xffy\xff\xf0z"s, "z", ""},
    {"other commands skipped", "\xff\xf1q\xff\xf9r", "qr", ""},
    {"cr then telnet then lf", "\r\xff\xf1\n", "\r", ""},
};

TEST_F(SocketLink, TelnetAndLineEndsNeverReachTheDoor) {
  // Sent byte by byte, commands and CR pairs are split between reads, so the link must remember
  // where it stopped.
  for (bool byteByByte : {false, true}) {
    for (const auto& c : kInputCases) {
      SCOPED_TRACE(std::string(c.name) + (byteByByte ? " (byte by byte)" : ""));
      // A new link gives every case fresh telnet state, such as which options were already
      // refused. The fixture's link shares the descriptor but is not pumped here, so it takes none
      // of the bytes.
      StreamLink link(pair_.a.get(), pair_.a.get(), Telnet::Full);
      link.OpenPort(1, 0, 8, 0, 0, 2);
      ASSERT_EQ(ReadBytes(peer(), kOpening.size()), kOpening);
      std::string got;
      if (byteByByte) {
        for (char ch : c.sent) {
          WriteBytes(peer(), std::string(1, ch));
          std::this_thread::sleep_for(1ms);
          got += Drain(link);
        }
      } else {
        WriteBytes(peer(), c.sent);
        std::this_thread::sleep_for(5ms);
        got = Drain(link);
      }
      EXPECT_EQ(got, c.received);
      link.Pump();
      // Asking for one byte more than expected makes a surplus reply show up; otherwise the read
      // ends after 50 ms.
      EXPECT_EQ(ReadBytes(peer(), c.replies.size() + 1, 50ms), c.replies);
    }
  }
}

TEST_F(SocketLink, PeerClosingIsTheCarrierGoneAndTheLineIsNoLongerPolled) {
  WriteBytes(peer(), "hi");
  pair_.b.Reset();
  std::this_thread::sleep_for(5ms);
  // The first wake takes the bytes, the next one the hang-up behind them.
  link_.Pump();
  link_.Pump();
  // The "hi" was received but not read, and still nothing is waiting: once the carrier is gone,
  // leftover input no longer counts.
  EXPECT_FALSE(link_.CharWaiting());
  EXPECT_TRUE(link_.CarrierGone());
  EXPECT_TRUE(link_.CarrierLostPending());
  EXPECT_EQ(link_.PollFd(), -1);
  link_.SendText("more");  // no SIGPIPE, no wait
  EXPECT_TRUE(link_.CarrierLostPending());
}

TEST_F(SocketLink, ReceivesIntoABoundedBufferAndLeavesNothingBehindToWakeFor) {
  WriteBytes(peer(), std::string(10000, 'x'));
  std::this_thread::sleep_for(10ms);
  link_.Pump();
  pollfd p{link_.PollFd(), POLLIN, 0};
  // Input beyond the buffer's capacity is read and dropped. Left in the socket, it would make
  // every poll return at once and keep the waiter spinning.
  EXPECT_EQ(poll(&p, 1, 0), 0);
  size_t n = 0;
  while (link_.CharWaiting()) {
    link_.ReadChar();
    ++n;
  }
  EXPECT_EQ(n, ReceiveBuffer::kReceiveCapacity);
}

TEST_F(SocketLink, BlockedOutputEndsWhenThePeerGoesAway) {
  int small = 4096;
  // A small send buffer, together with far more text than it holds, makes the send block until the
  // peer closes.
  setsockopt(pair_.a.get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  std::thread closer([this] {
    std::this_thread::sleep_for(300ms);
    pair_.b.Reset();
  });
  auto start = std::chrono::steady_clock::now();
  link_.SendText(std::string(8 << 20, 'z'));  // the peer never reads
  auto took = std::chrono::steady_clock::now() - start;
  closer.join();
  EXPECT_TRUE(link_.CarrierLostPending());
  EXPECT_LT(took, 5s);
}

TEST_F(SocketLink, ClosingOnlyTestsTheCarrier) {
  link_.ClosePort();
  link_.SendText("unsent");
  // Closing the port leaves the descriptors open, so the same link can carry on; text sent in
  // between is dropped, not queued.
  link_.OpenPort(1, 0, 8, 0, 0, 2);
  link_.SendText("sent");
  EXPECT_EQ(ReadBytes(peer(), 4), "sent");  // no second announcement either
  EXPECT_FALSE(link_.CarrierGone());
}

// A prompt the door writes in pieces must not wait for the caller's delayed
// acknowledgement of the first piece.
TEST(TcpLink, SendsEachWriteAtOnce) {
  testing::FdPair pair = testing::TcpPair();
  ASSERT_TRUE(pair.a.valid());
  auto noDelay = [&] {
    int on = 0;
    socklen_t size = sizeof on;
    getsockopt(pair.a.get(), IPPROTO_TCP, TCP_NODELAY, &on, &size);
    return on != 0;
  };
  // The option must be off at first, or the check after OpenPort would prove nothing.
  ASSERT_FALSE(noDelay());
  StreamLink link(pair.a.get(), pair.a.get(), Telnet::None);
  link.OpenPort(1, 0, 8, 0, 0, 2);
  EXPECT_TRUE(noDelay());
  link.SendText("Loading");
  EXPECT_EQ(ReadBytes(pair.b.get(), 7), "Loading");
}

TEST(PipeLink, StandardIoIsPlainBytesWithTheCrRule) {
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process; ignored,
  // it becomes an error the link can report.
  testing::IgnoreSigpipe ignore;
  testing::FdPair in = testing::Pipe(), out = testing::Pipe();
  // The link reads from one pipe and writes to the other, which leaves the test in.b to type on
  // and out.a to listen on.
  StreamLink link(in.a.get(), out.b.get(), Telnet::None);
  EXPECT_FALSE(link.CharWaiting());  // nothing before the port is opened
  link.OpenPort(1, 0, 8, 0, 0, 2);
  WriteBytes(in.b.get(), "\xff\xfd\x01y\r\n");
  std::this_thread::sleep_for(5ms);
  // Without telnet the 0xff sequence is ordinary data, but CR LF is still reduced to CR on input.
  // Output below keeps its line feed, and 0xff is not doubled.
  EXPECT_EQ(Drain(link), "\xff\xfd\x01y\r");
  link.SendText("\xff\r\n");
  EXPECT_EQ(ReadBytes(out.a.get(), 3), "\xff\r\n");

  out.a.Reset();  // the reader of our output is gone: EPIPE
  link.SendText("lost");
  EXPECT_TRUE(link.CarrierLostPending());
}

TEST(StalledLink, ACallerWhoReadsNothingLosesTheLineAfterThePatience) {
  testing::FdPair pair = testing::SocketPair();
  StreamLink link(pair.a.get(), pair.a.get(), Telnet::None);
  link.OpenPort(1, 0, 8, 0, 0, 2);
  // The peer stays open here, so no hang-up can end the blocked send; only this limit does.
  link.SetSendPatience(std::chrono::milliseconds(200));
  // Far more than the socket holds; the other side reads none of it.
  link.SendText(std::string(4 << 20, 'x'));
  EXPECT_TRUE(link.CarrierLostPending());
  EXPECT_TRUE(link.CarrierGone());
}

TEST(PipeLink, EndOfInputIsTheCarrierGone) {
  testing::FdPair in = testing::Pipe(), out = testing::Pipe();
  StreamLink link(in.a.get(), out.b.get(), Telnet::None);
  link.OpenPort(1, 0, 8, 0, 0, 2);
  EXPECT_FALSE(link.CarrierGone());
  in.b.Reset();
  link.Pump();
  EXPECT_TRUE(link.CarrierGone());
  // Reading with nothing waiting returns 0 at once.
  EXPECT_EQ(link.ReadChar(), 0);
}

TEST(PipeLink, GivesTheDescriptorsTheirBlockingModeBack) {
  testing::FdPair in = testing::Pipe(), out = testing::Pipe();
  {
    StreamLink link(in.a.get(), out.b.get(), Telnet::None);
    link.OpenPort(1, 0, 8, 0, 0, 2);
    EXPECT_NE(fcntl(in.a.get(), F_GETFL) & O_NONBLOCK, 0);
  }
  // The mode belongs to the open file, which other processes may share through inherited
  // descriptors, so leaving it non-blocking would upset their reads and writes. The link's
  // destructor has restored it by now.
  EXPECT_EQ(fcntl(in.a.get(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(fcntl(out.b.get(), F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
}  // namespace bourse::platform
