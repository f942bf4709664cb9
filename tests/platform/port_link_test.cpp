/*
 * Follows a caller's line from the text of a setting to bytes on the wire. The first tests read
 * settings into a LineChoice; the others open a PortLink on one end of a socket pair or terminal
 * and play the caller at the other end. The link and the waiter work together: WaitUntil returns
 * when the line has something, Pump then takes it in, and only after that do the link's answers
 * reflect it. How long a wait lasts therefore shows whether the line woke it.
 */
#include "platform/port_link.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/stop_signals.h"
#include "tests/platform/line_fixtures.h"

namespace bourse::platform {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::WriteBytes;

// What a line with full telnet sends as soon as it is opened. Tests that look at the door's own
// bytes read past it or expect it in front.
const std::string kOpening = "\xff\xfb\x01\xff\xfb\x03";

LineSettings With(int port, std::string setting) {
  LineSettings s;
  // Ports count from 1 and the array from 0, so port must be at least 1.
  s.com[port - 1] = std::move(setting);
  return s;
}

TEST(ChooseLine, TheSettingOrTheUsualDevice) {
  struct Case {
    LineSettings settings;
    int port;
    LineChoice::Kind kind;
    std::string path;
    int fd;
  };
  // Without a setting, port n is the device numbered n - 1, so port 4 is /dev/ttyS3. A setting for
  // port 2 leaves port 1 at its usual device.
  const Case cases[] = {
      {{}, 1, LineChoice::Kind::Device, "/dev/ttyS0", -1},
      {{}, 4, LineChoice::Kind::Device, "/dev/ttyS3", -1},
      {With(2, "/dev/ttyUSB0"), 2, LineChoice::Kind::Device, "/dev/ttyUSB0", -1},
      {With(2, "/dev/ttyUSB0"), 1, LineChoice::Kind::Device, "/dev/ttyS0", -1},
      {With(1, "stdio"), 1, LineChoice::Kind::StandardIo, "", -1},
      {With(3, "fd:7"), 3, LineChoice::Kind::Descriptor, "", 7},
  };
  for (const auto& c : cases) {
    LineChoice got = ChooseLine(c.settings, c.port);
    EXPECT_EQ(got.kind, c.kind) << c.port;
    EXPECT_EQ(got.path, c.path);
    EXPECT_EQ(got.fd, c.fd);
  }
  // A number that is absent, negative, followed by other text or too large for an int is refused,
  // and the error names the variable to correct.
  for (const char* bad : {"fd:", "fd:x", "fd:-1", "fd:3x", "fd:99999999999"}) {
    try {
      ChooseLine(With(1, bad), 1);
      ADD_FAILURE() << bad;
    } catch (const Failure& f) {
      EXPECT_NE(std::string(f.what()).find("BOURSE_COM1"), std::string::npos) << f.what();
    }
  }
  // The question covers every port, so a setting on port 3 is enough. It goes by the word stdio:
  // fd:0 does not count, although it names the same descriptor as standard input.
  EXPECT_TRUE(CallerOnStandardIo(With(3, "stdio")));
  EXPECT_FALSE(CallerOnStandardIo(With(3, "fd:0")));
}

TEST(ParseLineSetting, EveryKindOfLineAndTheirTelnet) {
  struct Case {
    const char* text;
    LineChoice::Kind kind;
    int fd;
    std::string host;
    int port;
    Telnet telnet;
  };
  // raw: differs from fd: only in its telnet. The brackets keep the colons of an IPv6 address
  // apart from the port, so [::1]:23 gives host ::1 and port 23.
  const Case cases[] = {
      {"stdio", LineChoice::Kind::StandardIo, -1, "", 0, Telnet::Full},
      {"fd:3", LineChoice::Kind::Descriptor, 3, "", 0, Telnet::Full},
      {"raw:3", LineChoice::Kind::Descriptor, 3, "", 0, Telnet::None},
      {"tcp:127.0.0.1:4000", LineChoice::Kind::Tcp, -1, "127.0.0.1", 4000, Telnet::None},
      {"tcp:localhost:65535", LineChoice::Kind::Tcp, -1, "localhost", 65535, Telnet::None},
      {"tcp:[::1]:23", LineChoice::Kind::Tcp, -1, "::1", 23, Telnet::None},
      {"/dev/ttyUSB0", LineChoice::Kind::Device, -1, "", 0, Telnet::Full},
  };
  for (const Case& c : cases) {
    const LineChoice got = ParseLineSetting("BOURSE_CALLER", c.text);
    EXPECT_EQ(got.kind, c.kind) << c.text;
    EXPECT_EQ(got.fd, c.fd) << c.text;
    EXPECT_EQ(got.host, c.host) << c.text;
    EXPECT_EQ(got.port, c.port) << c.text;
    // The telnet value in the table is not checked for a device.
    if (c.kind != LineChoice::Kind::Device) {
      EXPECT_EQ(got.telnet, c.telnet) << c.text;
    }
    EXPECT_EQ(got.origin, std::string("BOURSE_CALLER=") + c.text);
  }
  // A TCP setting needs both a host and a port from 1 to 65535, so 0 and 70000 are refused like
  // text that is no number.
  for (const char* bad : {"raw:", "raw:-2", "tcp:", "tcp:host", "tcp::23", "tcp:host:0",
                          "tcp:host:70000", "tcp:host:2x"}) {
    try {
      ParseLineSetting("BOURSE_CALLER", bad);
      ADD_FAILURE() << bad;
    } catch (const Failure& f) {
      EXPECT_NE(std::string(f.what()).find("BOURSE_CALLER"), std::string::npos) << f.what();
    }
  }
  LineSettings caller;
  caller.caller = "stdio";
  EXPECT_TRUE(CallerOnStandardIo(caller));
  EXPECT_EQ(CallerSetting(caller)->kind, LineChoice::Kind::StandardIo);
  EXPECT_FALSE(CallerSetting(LineSettings{}).has_value());
}

// The clock is declared before the waiter, which is built from it. Each test makes its own link,
// which therefore goes away before the waiter and the sockets.
class PortLinkOnSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pair_.a.valid());
    // The door's end is handed over by its number as the setting of port 2, so the tests that use
    // these settings open port 2.
    settings_ = With(2, "fd:" + std::to_string(pair_.a.get()));
  }
  // How long a wait for `limit` takes.
  std::chrono::steady_clock::duration TimedWait(std::chrono::milliseconds limit) {
    auto start = clock_.Steady();
    waiter_.WaitUntil(start + limit);
    return clock_.Steady() - start;
  }

  SystemClock clock_;
  PollWaiter waiter_{clock_};
  testing::FdPair pair_ = testing::SocketPair();
  LineSettings settings_;
};

TEST_F(PortLinkOnSocket, OpensTheLineTheSettingNamesAndHandsItToTheWaiter) {
  PortLink link(waiter_, settings_);
  link.OpenPort(2, 0, 8, 0, 0, 2);
  EXPECT_EQ(ReadBytes(pair_.b.get(), kOpening.size()), kOpening);  // a socket speaks telnet
  EXPECT_EQ(link.PollFd(), pair_.a.get());

  std::thread typist([this] {
    std::this_thread::sleep_for(50ms);
    WriteBytes(pair_.b.get(), "k");
  });
  EXPECT_LT(TimedWait(5000ms), 4s);  // woken by the byte, not the deadline
  typist.join();
  link.Pump();
  EXPECT_EQ(link.ReadChar(), 'k');
  // Poll reports a socket ready as long as unread bytes remain, so this wait runs its full time
  // only because Pump has emptied it.
  EXPECT_GE(TimedWait(100ms), 100ms);  // the byte taken in wakes no one again
  link.SendText("ok");
  EXPECT_EQ(ReadBytes(pair_.b.get(), 2), "ok");
}

TEST_F(PortLinkOnSocket, AfterAHangUpTheWaiterNoLongerWakesForTheLine) {
  PortLink link(waiter_, settings_);
  link.OpenPort(2, 0, 8, 0, 0, 2);
  pair_.b.Reset();
  waiter_.WaitUntil(clock_.Steady() + 2000ms);
  // A closed peer keeps a socket ready for poll from then on. Pump must notice the hang-up and
  // take the line out of the wait, or each later wait would return at once.
  link.Pump();
  EXPECT_TRUE(link.CarrierLostPending());
  EXPECT_TRUE(link.CarrierGone());
  EXPECT_GE(TimedWait(100ms), 100ms);  // no spinning on the dead line
}

// The caller's last keys and the hang-up behind them: the socket hangs up
// and so leaves the wait at once, and the one wake that brings both sees both.
TEST_F(PortLinkOnSocket, AHangUpBehindTheLastKeysIsSeenAtTheSameWake) {
  PortLink link(waiter_, settings_);
  link.OpenPort(2, 0, 8, 0, 0, 2);
  // Closing a Unix socket with unread bytes gives the other end a connection reset. Reading the
  // opening first leaves a plain end of stream behind the q.
  ReadBytes(pair_.b.get(), kOpening.size());
  EXPECT_FALSE(link.CharWaiting());  // the line is found empty
  WriteBytes(pair_.b.get(), "q");
  pair_.b.Reset();
  waiter_.WaitUntil(clock_.Steady() + 2000ms);
  link.Pump();
  EXPECT_TRUE(link.CarrierLostPending());
  EXPECT_GE(TimedWait(100ms), 100ms);  // no spinning on the dead line
}

TEST_F(PortLinkOnSocket, AStopSignalIsTheCarrierGoneAndEndsTheWait) {
  // This must exist before the raise, since SIGHUP would otherwise end the test process by
  // default.
  StopSignals stop;
  PortLink link(waiter_, settings_);
  link.OpenPort(2, 0, 8, 0, 0, 2);
  EXPECT_FALSE(link.CarrierLostPending());
  raise(SIGHUP);
  EXPECT_EQ(StopSignals::Seen(), SIGHUP);
  EXPECT_TRUE(link.CarrierLostPending());
  // The signal came before this wait began, so the wait has to go by what was noted and not by
  // being interrupted.
  EXPECT_LT(TimedWait(5000ms), 4s);
  link.SendText("unsent");
  // One byte more than the opening is asked for, so any part of the unsent text would show.
  EXPECT_EQ(ReadBytes(pair_.b.get(), kOpening.size() + 1, 100ms), kOpening);
}

// The signal noted belongs to its StopSignals: once that ends, a line opened
// later is not taken for gone, and a StopSignals inside another gives back
// what the outer one had seen.
TEST_F(PortLinkOnSocket, AStopSignalEndsWithItsStopSignals) {
  {
    StopSignals outer;
    raise(SIGTERM);
    {
      StopSignals inner;
      // The inner one starts with nothing seen, although SIGTERM has already reached the outer
      // one.
      EXPECT_EQ(StopSignals::Seen(), 0);
      raise(SIGHUP);
      EXPECT_EQ(StopSignals::Seen(), SIGHUP);
    }
    EXPECT_EQ(StopSignals::Seen(), SIGTERM);
  }
  EXPECT_EQ(StopSignals::Seen(), 0);
  PortLink link(waiter_, settings_);
  link.OpenPort(2, 0, 8, 0, 0, 2);
  EXPECT_FALSE(link.CarrierLostPending());
  link.SendText("sent");
  EXPECT_EQ(ReadBytes(pair_.b.get(), kOpening.size() + 4), kOpening + "sent");
}

TEST_F(PortLinkOnSocket, CallerUtf8SendsTheHighBytesAsUtf8) {
  settings_.callerUtf8 = true;
  PortLink link(waiter_, settings_);
  link.OpenPort(2, 0, 8, 0, 0, 2);
  ReadBytes(pair_.b.get(), kOpening.size());
  link.SendText("\xc4\xdb!");
  // The two high bytes become three bytes each and the ! stays one: 3 + 3 + 1 = 7.
  EXPECT_EQ(ReadBytes(pair_.b.get(), 7), "\u2500\u2588!");
}

TEST_F(PortLinkOnSocket, PortZeroOpensNothing) {
  PortLink link(waiter_, settings_);
  link.OpenPort(0, 0, 8, 0, 0, 2);
  link.SendText("x");
  // A port that was never opened has no carrier to lose, so neither question is answered with yes
  // and text sent to it is dropped.
  EXPECT_FALSE(link.CarrierGone());
  EXPECT_FALSE(link.CarrierLostPending());
  EXPECT_EQ(link.PollFd(), -1);
  EXPECT_EQ(ReadBytes(pair_.b.get(), 1, 50ms), "");
}

TEST_F(PortLinkOnSocket, AChosenLineTakesThePlaceOfEveryPortWithItsTelnet) {
  // With empty settings port 1 would be a serial device, so the opening on the socket proves that
  // UseLine decides.
  PortLink link(waiter_, LineSettings{});
  link.UseLine({.kind = LineChoice::Kind::Descriptor, .fd = pair_.a.get()});
  link.OpenPort(1, 0, 8, 0, 0, 2);
  EXPECT_EQ(ReadBytes(pair_.b.get(), kOpening.size()), kOpening);

  // A board's socket: the board has negotiated already, and the door's bytes
  // go out as they are; telnet that still arrives is consumed without an answer.
  testing::FdPair board = testing::SocketPair();
  PortLink relayed(waiter_, LineSettings{});
  relayed.UseLine(
      {.kind = LineChoice::Kind::Descriptor, .fd = board.a.get(), .telnet = Telnet::ReceiveOnly});
  relayed.OpenPort(0, 0, 8, 0, 0, 2);  // COM0 too opens the chosen line
  relayed.SendText("\xff!");
  // Two bytes are expected and three asked for, so an opening or a doubled \xff would show.
  EXPECT_EQ(ReadBytes(board.b.get(), 3, 100ms), "\xff!");
  // The literal is split because \x18a would be read as a single hex escape.
  WriteBytes(board.b.get(),
             "\xff\xfd\x18"
             "a");  // IAC DO TERMINAL-TYPE, then a key
  waiter_.WaitUntil(clock_.Steady() + 1s);
  relayed.Pump();
  ASSERT_TRUE(relayed.CharWaiting());
  EXPECT_EQ(relayed.ReadChar(), 'a');
  // Another Pump gives an answer its chance to go out before the silence is checked.
  relayed.Pump();
  EXPECT_EQ(ReadBytes(board.b.get(), 1, 50ms), "") << "no answer of its own";
}

TEST(PortLink, ALineThatCannotBeOpenedNamesItsSetting) {
  SystemClock clock;
  PollWaiter waiter(clock);
  struct Case {
    LineSettings settings;
    const char* named;
  } cases[] = {{With(1, "/dev/no-such-line"), "BOURSE_COM1=/dev/no-such-line"},
               {With(1, "fd:987"), "BOURSE_COM1=fd:987"},
               {With(1, "tcp:127.0.0.1:1"), "BOURSE_COM1=tcp:127.0.0.1:1"}};
  // These settings are well formed and fail only in OpenPort. The error must repeat the variable
  // with its value, whichever kind of line it was.
  for (const Case& c : cases) {
    PortLink link(waiter, c.settings);
    try {
      link.OpenPort(1, 0, 8, 0, 0, 2);
      ADD_FAILURE() << c.named;
    } catch (const Failure& f) {
      EXPECT_NE(std::string(f.what()).find(c.named), std::string::npos) << f.what();
    }
  }
}

TEST(PortLink, AnInheritedTerminalIsATtyLineThatSurvivesTheLineReset) {
  ::bourse::testing::PtyPair pty = ::bourse::testing::OpenPtyPair(0, 0);
  ASSERT_TRUE(pty.master.valid());
  SystemClock clock;
  PollWaiter waiter(clock);
  PortLink link(waiter, With(1, "fd:" + std::to_string(pty.slave.get())));
  link.OpenPort(1, 0, 8, 0, 0, 2);
  // Closing and opening again must leave the inherited descriptor usable, as there is no path to
  // open it by a second time.
  link.ClosePort();
  link.OpenPort(1, 0, 8, 0, 0, 2);
  link.SendText("\r\xff");  // a tty line: no telnet
  EXPECT_EQ(ReadBytes(pty.master.get(), 2), "\r\xff");
  pty.master.Reset();
  // With the master closed the terminal has hung up, and CarrierGone finds this by itself, with no
  // wait or Pump before it.
  EXPECT_TRUE(link.CarrierGone());
}

}  // namespace
}  // namespace bourse::platform
