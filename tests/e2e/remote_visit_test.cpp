// Remote visits of the real program on each kind of line: a tty device (a pty
// pair), an inherited socket, standard I/O, and a DOOR32.SYS handle. The test
// is the caller: it answers the ANSI probe, waits for the first prompt and
// hangs up; the door must notice at once and end with exit code 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/pty_door.h"
#include "tests/support/pty_pair.h"

namespace {

using namespace bourse::e2e;

const std::string kTelnetOpening = "\xff\xfb\x01\xff\xfb\x03";

void Send(int fd, const std::string& bytes) {
  ASSERT_TRUE(SendBytes(fd, bytes));
}

// Plays the caller up to the title screen's prompt, then hangs up by `hangUp`.
void VisitAndHangUp(GameDir& dir, Door& door, int callerIn, int callerOut,
                    const std::function<void()>& hangUp, bool telnet) {
  std::string seen;
  ASSERT_TRUE(ReadUntil(callerIn, kProbe, seen)) << seen;
  if (telnet) {
    EXPECT_EQ(seen.substr(0, kTelnetOpening.size()), kTelnetOpening);
  } else {
    EXPECT_EQ(seen.find('\xff'), std::string::npos) << "no telnet on this line";
  }
  Send(callerOut, kProbeAnswer);
  ASSERT_TRUE(ReadUntil(callerIn, "ENTER", seen)) << seen;
  hangUp();
  EXPECT_EQ(door.WaitForExit(5s), 0);
  const std::string log = WithoutClock(ReadFile(dir.path() / "bourse.log"));
  EXPECT_NE(log.find("JOHN SMITH enter the game"), std::string::npos) << log;
  // The visit's end, after the entry: no play was finished.
  EXPECT_NE(log.find("JOHN SMITH left at <TIME> without a finished play: the caller hung up.\r\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

TEST(RemoteVisit, OnATtyLineEndsWhenTheCallerHangsUp) {
  GameDir dir;
  dir.UseDoorSys();
  bourse::testing::PtyPair line = bourse::testing::OpenPtyPair(0, 0);
  ASSERT_TRUE(line.ok());
  Door door(dir, {.env = {"BOURSE_COM1=" + line.path}});
  VisitAndHangUp(
      dir, door, line.master.get(), line.master.get(), [&] { line.master.Reset(); }, false);
}

TEST(RemoteVisit, OnAnInheritedSocketSpeaksTelnetAndEndsWhenTheCallerHangsUp) {
  GameDir dir;
  dir.UseDoorSys();
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  Door door(dir, {.env = {"BOURSE_COM1=fd:" + std::to_string(sv[1])}, .keep = {sv[1]}});
  close(sv[1]);
  VisitAndHangUp(
      dir, door, sv[0], sv[0], [&] { close(sv[0]); }, true);
}

TEST(RemoteVisit, OnStandardIoEndsAtTheEndOfInput) {
  GameDir dir;
  dir.UseDoorSys();
  int toDoor[2], fromDoor[2];
  ASSERT_EQ(pipe2(toDoor, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(fromDoor, O_CLOEXEC), 0);
  Door door(dir, {.env = {"BOURSE_COM1=stdio"}, .in = toDoor[0], .out = fromDoor[1]});
  close(toDoor[0]);
  close(fromDoor[1]);
  VisitAndHangUp(
      dir, door, fromDoor[0], toDoor[1], [&] { close(toDoor[1]); }, false);
  close(fromDoor[0]);
}

TEST(RemoteVisit, OnTheSocketADoor32SysNames) {
  GameDir dir;
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  dir.UseDropFile("DOOR32.SYS", Door32SysText("2", std::to_string(sv[1])));
  Door door(dir, {.keep = {sv[1]}});
  close(sv[1]);
  // The board has negotiated with its caller: the door sends no telnet of its own.
  VisitAndHangUp(
      dir, door, sv[0], sv[0], [&] { close(sv[0]); }, false);
}

// A board that runs its doors as a user of their own on a pty it owns: the
// door may not open the pty by its name, and uses the descriptor it was
// given. The open file it shares with the board is non-blocking while the
// door reads it, and has its own mode back when the visit ends, by the
// caller's hang-up or by the board's SIGTERM.
TEST(RemoteVisit, OnStandardIoOfAPtyItMayNotOpenByName) {
  constexpr int kDoorUser = 4242;
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "SIGTERM" : "the caller hangs up");
    GameDir dir;
    dir.UseDoorSys();
    bourse::testing::PtyPair line = bourse::testing::OpenPtyPair(25, 80);
    ASSERT_TRUE(line.ok());
    DoorStart start{
        .env = {"BOURSE_CALLER=stdio"}, .in = line.slave.get(), .out = line.slave.get()};
    if (geteuid() == 0) {  // root opens any pty: the door runs as the board's user
      fs::copy_file(BOURSE_BINARY, dir.path() / "bourse");
      for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        ASSERT_EQ(lchown(e.path().c_str(), kDoorUser, kDoorUser), 0) << e.path();
      }
      ASSERT_EQ(chown(dir.path().c_str(), kDoorUser, kDoorUser), 0);
      start.program = (dir.path() / "bourse").string();
      start.user = kDoorUser;
    } else {
      ASSERT_EQ(chmod(line.path.c_str(), 0), 0);
    }
    const int boardsMode = fcntl(line.slave.get(), F_GETFL);
    Door door(dir, start);
    std::string seen;
    ASSERT_TRUE(ReadUntil(line.master.get(), kProbe, seen)) << seen;
    Send(line.master.get(), kProbeAnswer);
    ASSERT_TRUE(ReadUntil(line.master.get(), "ENTER", seen)) << seen;
    EXPECT_NE(fcntl(line.slave.get(), F_GETFL) & O_NONBLOCK, 0) << "the door reads the board's";
    if (stopped) {
      door.Signal(SIGTERM);
    } else {
      line.master.Reset();
    }
    EXPECT_EQ(door.WaitForExit(5s), 0);
    EXPECT_EQ(fcntl(line.slave.get(), F_GETFL), boardsMode);
    EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
    const std::string log = WithoutClock(ReadFile(dir.path() / "bourse.log"));
    EXPECT_NE(log.find("JOHN SMITH enter the game"), std::string::npos) << log;
  }
}

}  // namespace

// A caller who keeps the line open but reads nothing: the door's output
// blocks, and the caller's time (two minutes, so the allowance runs out at
// the next minute) still runs. The door gives the line up at the latest
// then, as a lost carrier, and ends in order.
TEST(RemoteVisit, ACallerWhoStopsReadingLosesTheLineWhenTheTimeIsUp) {
  GameDir dir;
  std::vector<std::string> lines = DoorSysLines("COM1:");
  lines[18] = std::to_string(2);  // minutes left
  dir.UseDropFile("DOOR.SYS", CrLfText(lines));
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  const int small = 2048;
  setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(sv[0], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  Door door(dir, {.env = {"BOURSE_COM1=raw:" + std::to_string(sv[1])}, .keep = {sv[1]}});
  close(sv[1]);
  // The caller answers the probe and presses keys that draw screen after
  // screen, without reading anything after the probe.
  std::string seen;
  ASSERT_TRUE(ReadUntil(sv[0], kProbe, seen)) << seen;
  std::string keys = kProbeAnswer;
  keys += '\r';
  keys.append(200, 'n');
  Send(sv[0], keys);
  EXPECT_EQ(door.WaitForExit(90s), 0);
  close(sv[0]);
}
