// The sysop's terminal never holds a remote visit up: a terminal whose reader
// has stopped (a stalled ssh session) is let go after its patience while the
// caller is answered, a stop signal ends the door at once even while the
// terminal takes nothing, and a key pressed while the door does not read keys
// (the pause of the ANSI probe) costs no CPU.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/fd.h"
#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"

namespace {

using namespace bourse::e2e;
using bourse::platform::UniqueFd;

// Fills the pty's output toward its master, which nobody reads: from then on
// the terminal takes no byte, as a stalled session's does.
// In raw mode, as the door writes to it: a cooked terminal's output has
// room of its own left for a raw writer.
void StopReading(const SysopTerminal& t) {
  termios raw = t.Mode();
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(t.slave(), TCSANOW, &raw), 0);
  const std::string path = "/proc/self/fd/" + std::to_string(t.slave());
  UniqueFd writer(open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(writer.valid());
  // Byte by byte at the end: the pty takes a large write only while it has
  // room for all of it, and makes room again a moment after each write.
  const std::string block(1024, 'x');
  while (write(writer.get(), block.data(), block.size()) > 0) {
  }
  auto lastTaken = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - lastTaken < 300ms) {
    if (write(writer.get(), "x", 1) == 1) {
      lastTaken = std::chrono::steady_clock::now();
    } else {
      std::this_thread::sleep_for(10ms);
    }
  }
}

std::vector<std::string> RemoteEnvironment(int lineFd) {
  std::vector<std::string> env = SysopEnvironment("3");
  env.push_back("BOURSE_COM1=fd:" + std::to_string(lineFd));
  return env;
}

// The door with the caller on the socket pair and the sysop on t.
std::unique_ptr<Door> StartOnSocket(const GameDir& dir, const SysopTerminal& t, SocketPair& line) {
  auto door = std::make_unique<Door>(dir, DoorStart{.env = RemoteEnvironment(line.door.get()),
                                                    .in = t.slave(),
                                                    .out = t.slave(),
                                                    .keep = {line.door.get()},
                                                    .ignoreHangUp = true});
  line.door.Reset();
  return door;
}

TEST(SysopTerminalStalled, TheCallerIsAnsweredAndTheVisitEndsInOrder) {
  GameDir dir;
  dir.UseDoorSys("COM1:");
  SysopTerminal t;
  StopReading(t);
  SocketPair line = MakeSocketPair();
  std::unique_ptr<RemoteCaller> caller = CallerOnSocket(dir,
                                                        {.env = RemoteEnvironment(line.door.get()),
                                                         .in = t.slave(),
                                                         .out = t.slave(),
                                                         .ignoreHangUp = true},
                                                        line.door.get(), std::move(line.caller));
  line.door.Reset();
  ASSERT_TRUE(caller->Await("to Continue")) << caller->received();
  for (int round = 0; round < 3; ++round) {
    caller->Settle();
    ASSERT_TRUE(caller->Type(round == 0 ? "\r" : "v")) << round;
    ASSERT_TRUE(caller->Await(round == 0 ? "Days left" : "to Continue")) << caller->received();
    if (round > 0) {
      caller->Settle();
      caller->Type("\r");
      ASSERT_TRUE(caller->Await("Days left")) << caller->received();
    }
  }
  caller->Settle();
  caller->door().Signal(SIGTERM);
  EXPECT_EQ(caller->door().WaitForExit(2s), 0);
  EXPECT_NE(ReadFile(dir.path() / "DOOR.SYS").find("12-20-94"), std::string::npos);
}

// The door sits in its first drawing of the sysop's screen, just after its
// first words to the caller, on a terminal that takes nothing; a stop signal
// ends it at once, not after the terminal's patience.
TEST(SysopTerminalStalled, AStopSignalEndsTheDoorAtOnce) {
  GameDir dir;
  dir.UseDoorSys("COM1:");
  SysopTerminal t;
  StopReading(t);
  SocketPair line = MakeSocketPair();
  std::unique_ptr<Door> door = StartOnSocket(dir, t, line);
  std::string seen;
  ASSERT_TRUE(ReadUntil(line.caller.get(), "Loading", seen)) << seen;
  std::this_thread::sleep_for(300ms);
  door->Signal(SIGTERM);
  EXPECT_EQ(door->WaitForExit(3s), 0) << "the terminal's five seconds of patience not waited out";
}

// A key on the sysop's terminal while the door pauses for the probe's
// answer: the door keeps it for later instead of waking for it again and again.
TEST(SysopTerminalKeys, AKeyDuringAPauseCostsNoCpu) {
  GameDir dir;
  dir.UseDoorSys("COM1:");
  SysopTerminal t;
  SocketPair line = MakeSocketPair();
  std::unique_ptr<Door> door = StartOnSocket(dir, t, line);
  std::string seen;
  ASSERT_TRUE(ReadUntil(line.caller.get(), kProbe, seen)) << seen;  // and not answered
  ASSERT_TRUE(t.Send("x"));
  std::this_thread::sleep_for(200ms);
  const auto before = door->CpuTime();
  std::this_thread::sleep_for(1200ms);
  EXPECT_LT(door->CpuTime() - before, 100ms) << "of 1.2 s in the probe's pause";
  door->Signal(SIGTERM);
  EXPECT_EQ(door->WaitForExit(5s), 0);
}

}  // namespace
