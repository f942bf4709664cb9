// Visits that cannot start, met by the real program as a board launches it:
// a stop signal or a hang-up during the error's pause, the game directory's
// own files missing or damaged before the caller sees the game's first
// screen, and a folder where the drop file should be. Each ends with exit
// status 1 and a line in the board's log (the door's standard error); an
// error once the caller has played keeps exit status 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fd.h"
#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"
#include "tests/e2e/status_figures.h"
#include "tests/support/pty_pair.h"

namespace {

using namespace bourse::e2e;
using bourse::platform::ScreenModel;
using bourse::platform::UniqueFd;

// The door's standard error, read by the test as a board's log.
struct BoardLog {
  UniqueFd read, write;
  BoardLog() {
    int p[2] = {-1, -1};
    EXPECT_EQ(pipe2(p, O_CLOEXEC), 0);
    read = UniqueFd(p[0]);
    write = UniqueFd(p[1]);
  }
};

// How a launch that cannot start is made.
struct Launch {
  const char* what;
  std::vector<std::string> args;
  const char* sorry;         // the caller's line; nullptr: no caller to tell (a socket door)
  const char* neverWritten;  // a drop file the door must not create, in the game directory
};

const Launch kLaunches[] = {
    {"a drop file of no known name", {"bourse.cfg", "X.SYS"}, "Bad file name", "X.SYS"},
    {"a missing door configuration", {"nosuch.cfg"}, "File not found", nullptr},
    {"a missing drop file",
     {"bourse.cfg", "nosuch/DOOR32.SYS"},
     "File not found",
     "nosuch/DOOR32.SYS"},
    {"a missing drop file of a socket door",
     {"bourse.cfg", "nosuch/DOOR32.SYS"},
     nullptr,
     "nosuch/DOOR32.SYS"},
};

enum class Stop { Term, HangUpSignal, Interrupt, PtyClosed };
struct StopCase {
  const char* what;
  Stop stop;
};
const StopCase kStops[] = {{"SIGTERM", Stop::Term},
                           {"SIGHUP", Stop::HangUpSignal},
                           {"SIGINT", Stop::Interrupt},
                           {"the pty closed", Stop::PtyClosed}};

int SignalOf(Stop stop) {
  switch (stop) {
    case Stop::Term:
      return SIGTERM;
    case Stop::HangUpSignal:
      return SIGHUP;
    case Stop::Interrupt:
      return SIGINT;
    case Stop::PtyClosed:
      return 0;
  }
  return 0;
}

// The caller on a pty that is the door's standard I/O and controlling
// terminal, so that closing it hangs the door up as a board's pty does.
std::unique_ptr<RemoteCaller> CallerOnControllingPty(const GameDir& dir, DoorStart start) {
  bourse::testing::PtyPair pty = bourse::testing::OpenPtyPair(25, 80);
  start.controllingTerminal = pty.slave.get();
  auto door = std::make_unique<Door>(dir, start);
  UniqueFd from(dup(pty.master.get()));
  return std::make_unique<RemoteCaller>(std::move(door), std::move(pty.master), std::move(from));
}

// The caller on a pty as the door's standard I/O (BOURSE_CALLER=stdio), the
// door's standard error the board's log.
std::unique_ptr<RemoteCaller> CallerOnStdio(const GameDir& dir, std::vector<std::string> args,
                                            BoardLog& boardLog) {
  std::vector<std::string> env = SysopEnvironment("5");
  env.push_back("BOURSE_CALLER=stdio");
  std::unique_ptr<RemoteCaller> caller =
      CallerOnPty(dir, {.args = std::move(args), .env = env, .err = boardLog.write.get()});
  boardLog.write.Reset();
  return caller;
}

// A stop during the pause that follows a start error ends the visit at
// once, as one that could not start: exit 1, no drop file written back.
TEST(StartErrors, AStopDuringTheErrorsPauseEndsAsAVisitThatCouldNotStart) {
  for (const Launch& launch : kLaunches) {
    for (const StopCase& stop : kStops) {
      const bool socketDoor = launch.sorry == nullptr;
      if (socketDoor && stop.stop == Stop::PtyClosed) continue;
      SCOPED_TRACE(std::string(launch.what) + ", " + stop.what);
      GameDir dir;
      WriteFile(dir.path() / "bourse.cfg", "DOOR.SYS\r\nTest BBS\r\nJane\r\nSysop\r\n");
      BoardLog boardLog;
      std::vector<std::string> env = SysopEnvironment("5");
      std::unique_ptr<RemoteCaller> caller;
      std::unique_ptr<Door> socketDoorRun;
      SocketPair line;
      if (socketDoor) {
        // Synchronet's socket door: the caller on an inherited socket,
        // standard I/O nobody's.
        line = MakeSocketPair();
        socketDoorRun = std::make_unique<Door>(dir, DoorStart{.args = launch.args,
                                                              .env = env,
                                                              .err = boardLog.write.get(),
                                                              .keep = {line.door.get()}});
      } else {
        env.push_back("BOURSE_CALLER=stdio");
        caller = CallerOnControllingPty(
            dir, {.args = launch.args, .env = env, .err = boardLog.write.get()});
      }
      boardLog.write.Reset();
      Door& door = socketDoorRun ? *socketDoorRun : caller->door();
      std::string logged;
      ASSERT_TRUE(ReadUntil(boardLog.read.get(), "\n", logged)) << logged;
      if (caller) {
        ASSERT_TRUE(caller->Await(std::string("Sorry, an error ends the game here: ") +
                                  launch.sorry + ". Please tell the sysop."))
            << caller->received();
      }
      if (stop.stop == Stop::PtyClosed) {
        caller->HangUp();
      } else {
        door.Signal(SignalOf(stop.stop));
      }
      EXPECT_EQ(caller ? caller->WaitForExit() : door.WaitForExit(kScreenWait), 1);
      if (launch.neverWritten != nullptr) {
        EXPECT_FALSE(fs::exists(dir.path() / launch.neverWritten)) << launch.neverWritten;
      }
    }
  }
}

// With the sysop at the terminal, a stop during the screen of a drop file
// that could not be read ends there: no write-back of a file never read,
// no screen that says it could not be written, and the board's log and
// LINTEL.ERR have what failed all the same.
TEST(StartErrors, AStopAtTheSysopsErrorScreenWritesNoDropFileBack) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    GameDir dir;
    WriteFile(dir.path() / "bourse.cfg", "DOOR.SYS\r\nTest BBS\r\nJane\r\nSysop\r\n");
    fs::remove(dir.path() / "DOOR.SYS");
    SysopTerminal t;
    BoardLog boardLog;
    Door door(dir, {.env = SysopEnvironment("5"),
                    .err = boardLog.write.get(),
                    .controllingTerminal = t.slave()});
    boardLog.write.Reset();
    ASSERT_TRUE(t.WaitFor([](const ScreenModel& s) {
      return ScreenHolds(s, "Error reading System File!!");
    })) << t.Dump();
    door.Signal(sig);
    EXPECT_EQ(t.WaitForExit(door), 1) << t.Dump();
    EXPECT_EQ(t.received().find("Error writing System File!!"), std::string::npos) << t.Dump();
    EXPECT_FALSE(fs::exists(dir.path() / "DOOR.SYS"));
    const std::string want =
        "File not found: DOOR.SYS, the drop file (looked for in " + dir.path().string() + ")";
    EXPECT_EQ(ReadToEnd(boardLog.read.get()), "bourse: " + want + "\n");
    const std::string errors = ReadFile(dir.path() / "LINTEL.ERR");
    EXPECT_NE(errors.find("Lintel: " + want + "\r\n"), std::string::npos) << errors;
  }
}

// The game directory's own files, missing or damaged, stop a visit before
// the game's first screen: the caller is told, the board's log and
// LINTEL.ERR say what is wrong, and the exit status is 1.
TEST(StartErrors, TheGameDirectorysFilesBeforeTheFirstScreenAreAFailedStart) {
  struct Case {
    const char* what;
    const char* file;     // in the game directory
    const char* content;  // nullptr: removed
    const char* sorry;    // the error's message as the caller is told it
    std::string logged;   // what the board's log line holds
  } cases[] = {
      {"sysop.cfg missing", "sysop.cfg", nullptr, "File not found", "sysop.cfg is not in"},
      {"sysop.cfg damaged", "sysop.cfg", "\"Test\"\r\n", "Input Past End", "sysop.cfg"},
      {"players.dat damaged", "players.dat", "\"JOHN SMITH\",\"12-19-2026\",50x,1\r\n",
       "Type Mismatch", "players.dat line 1, cash"},
      {"bxhighs.dat damaged", "bxhighs.dat", "\"Ann\",12x,\"12-01-2026\"\r\n", "Type Mismatch",
       "bxhighs.dat line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir dir;
    dir.UseDoorSys("COM1:");
    if (c.content == nullptr) {
      fs::remove(dir.path() / c.file);
    } else {
      WriteFile(dir.path() / c.file, c.content);
    }
    BoardLog boardLog;
    std::unique_ptr<RemoteCaller> caller = CallerOnStdio(dir, {"bourse.cfg"}, boardLog);
    EXPECT_TRUE(caller->Await(std::string("Sorry, an error ends the game here: ") + c.sorry +
                              ". Please tell the sysop."))
        << caller->received();
    EXPECT_EQ(caller->WaitForExit(), 1) << caller->received();
    const std::string logged = ReadToEnd(boardLog.read.get());
    EXPECT_EQ(logged.rfind("bourse: ", 0), 0u) << logged;
    EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    const std::string errors = ReadFile(dir.path() / "LINTEL.ERR");
    EXPECT_NE(errors.find(c.logged), std::string::npos) << errors;
  }
}

// An error once the caller has seen the game's first screen is one during
// play: exit status 0, as a board expects of a visit that ran.
TEST(StartErrors, AnErrorAfterTheFirstScreenIsNoFailedStart) {
  GameDir dir;
  dir.UseDoorSys("COM1:");
  fs::remove(dir.path() / "bx004.dat");
  ASSERT_EQ(mkfifo((dir.path() / "bx004.dat").c_str(), 0600), 0);  // the stock report's screen
  BoardLog boardLog;
  std::unique_ptr<RemoteCaller> caller = CallerOnStdio(dir, {"bourse.cfg"}, boardLog);
  ASSERT_TRUE(caller->Await("to Continue")) << caller->received();
  caller->Settle();
  ASSERT_TRUE(caller->Type("\r"));
  EXPECT_TRUE(caller->Await("Sorry, an error ends the game here: Path/File access error."))
      << caller->received();
  EXPECT_EQ(caller->WaitForExit(), 0) << caller->received();
  EXPECT_EQ(ReadToEnd(boardLog.read.get()), "");
}

// A folder where the drop file should be is named as what it is, as a FIFO
// is: not a regular file.
TEST(StartErrors, AFolderAsTheDropFileIsNotARegularFile) {
  for (const char* name : {"DOOR.SYS", "door32.sys"}) {
    SCOPED_TRACE(name);
    GameDir dir;
    WriteFile(dir.path() / "bourse.cfg", "DOOR.SYS\r\nTest BBS\r\nJane\r\nSysop\r\n");
    fs::remove(dir.path() / "DOOR.SYS");
    fs::create_directory(dir.path() / name);
    BoardLog boardLog;
    std::unique_ptr<RemoteCaller> caller = CallerOnStdio(dir, {"bourse.cfg", name}, boardLog);
    EXPECT_TRUE(caller->Await(
        "Sorry, an error ends the game here: Path/File access error. Please tell the sysop."))
        << caller->received();
    EXPECT_EQ(caller->WaitForExit(), 1);
    const std::string want = std::string("Cannot read ") + name + ": not a regular file";
    EXPECT_EQ(ReadToEnd(boardLog.read.get()), "bourse: " + want + "\n");
    const std::string errors = ReadFile(dir.path() / "LINTEL.ERR");
    EXPECT_NE(errors.find("Lintel: " + want + "\r\n"), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_directory(dir.path() / name));
  }
}

// PCBOARD.SYS with a blank connect speed asks for no visit: the door ends at
// once without a word, and that is no failure.
TEST(StartErrors, APcboardSysWithABlankSpeedEndsSilentlyAndIsNoFailedStart) {
  GameDir dir;
  std::string record(128, ' ');
  record.replace(0, 18, "-1 0-1 0S-1YA38400");  // the speed's five characters follow, blank
  dir.UseDropFile("PCBOARD.SYS", record);
  BoardLog boardLog;
  std::unique_ptr<RemoteCaller> caller = CallerOnStdio(dir, {"bourse.cfg"}, boardLog);
  EXPECT_EQ(caller->WaitForExit(), 0) << caller->received();
  EXPECT_EQ(caller->received(), "");
  EXPECT_EQ(ReadToEnd(boardLog.read.get()), "");
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

}  // namespace
