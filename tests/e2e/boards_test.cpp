// The real program launched as each Linux board launches a native door: the
// drop file as that board writes it (its name, comm type and handle, line
// ends, a closing ^Z), the caller where that board puts it (a pty as
// standard I/O, a board's socket, a connection back to the board), the
// environment and the working directory. Each plays a visit from the ANSI
// probe to the return, and the caller's stream never holds the sysop's
// status lines.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fd.h"
#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"

namespace {

using namespace bourse::e2e;
using bourse::platform::UniqueFd;

// The whole visit, then what every launch must show.
void PlayWholeVisit(const GameDir& dir, RemoteCaller& caller) {
  EXPECT_EQ(PlayShort(caller, {}), 0) << caller.received();
  const std::string& seen = caller.received();
  EXPECT_NE(seen.find("Thank you for using"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("HOME=Help"), std::string::npos) << "the sysop's status lines";
  EXPECT_EQ(seen.find("Sec(0)="), std::string::npos) << "the sysop's status lines";
  const std::string log = ReadFile(dir.path() / "bourse.log");
  EXPECT_NE(log.find("JOHN SMITH enter the game"), std::string::npos) << log;
  EXPECT_EQ(log.find("without a finished play"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

struct PtyLaunch {
  const char* board;
  const char* dropFile;  // as the board names it, in the game directory
  std::string text;
  std::vector<std::string> env;
};

TEST(BoardLaunch, EachBoardsDropFileWithTheCallerOnAPtyAsStandardIo) {
  const PtyLaunch launches[] = {
      {"ENiGMA 1/2, io: stdio (2 and -1, CR LF)",
       "door32.sys",
       Door32SysText("2", "-1", "ENiGMA-BBS", "546", "\r\n"),
       {}},
      {"ENiGMA 1/2 with its proposed standard I/O (0 and 0)",
       "door32.sys",
       Door32SysText("0", "0", "ENiGMA-BBS", "546", "\r\n"),
       {"BOURSE_COM1=stdio"}},
      {"Synchronet, Standard I/O (0 and -1, LF only, upper case)",
       "DOOR32.SYS",
       Door32SysText("0", "-1", "Synchronet BBS for Linux Version 3.20", "60", "\n"),
       {"BOURSE_CALLER=stdio"}},
      {"Mystic on Unix (2 and 0, LF only)",
       "door32.sys",
       Door32SysText("2", "0", "Mystic 1.10", "60", "\n"),
       {}},
      {"MBSE (0 and 0, CR LF and a closing ^Z)",
       "door32.sys",
       Door32SysText("0", "0", "MBSE BBS", "60", "\r\n", "\x1a"),
       {"BOURSE_CALLER=stdio"}},
      {"MBSE with Use COMport (1 and 1)",
       "door32.sys",
       Door32SysText("1", "1", "MBSE BBS", "60", "\r\n", "\x1a"),
       {}},
      {"WWIV on Linux (0, the time left in seconds)",
       "door32.sys",
       Door32SysText("0", "0", "WWIV 5.9", "3600", "\r\n"),
       {"BOURSE_CALLER=stdio"}},
      {"a DOOR.SYS naming COM0:",
       "DOOR.SYS",
       CrLfText(DoorSysLines("COM0:")),
       {"BOURSE_CALLER=stdio"}},
  };
  for (const PtyLaunch& launch : launches) {
    SCOPED_TRACE(launch.board);
    GameDir dir;
    dir.UseDropFile(launch.dropFile, launch.text);
    std::vector<std::string> env = SysopEnvironment("5");
    env.insert(env.end(), launch.env.begin(), launch.env.end());
    std::unique_ptr<RemoteCaller> caller = CallerOnPty(dir, {.env = env});
    PlayWholeVisit(dir, *caller);
  }
}

TEST(BoardLaunch, EnigmaWritesPerNodeDropFilesAndStartsTheDoorElsewhere) {
  // ENiGMA 1/2 writes drop/node1/door32.sys and starts the door in the
  // folder of its command; the door entry names node1.cfg in the game folder.
  GameDir dir;
  fs::create_directories(dir.path() / "drop/node1");
  WriteFile(dir.path() / "drop/node1/door32.sys",
            Door32SysText("2", "-1", "ENiGMA-BBS", "546", "\r\n"));
  WriteFile(dir.path() / "node1.cfg",
            (dir.path() / "drop/node1/door32.sys").string() + "\r\nTest BBS\r\nJane\r\nSysop\r\n");
  GameDir elsewhere(GameDir::Contents::Nothing);
  std::unique_ptr<RemoteCaller> caller =
      CallerOnPty(dir, {.args = {(dir.path() / "node1.cfg").string()},
                        .env = SysopEnvironment("5"),
                        .workingDirectory = elsewhere.path().string()});
  PlayWholeVisit(dir, *caller);
  EXPECT_FALSE(fs::exists(elsewhere.path() / "LINTEL.ERR"));
  EXPECT_FALSE(fs::exists(elsewhere.path() / "nodes")) << "the node's console is the game's";
}

TEST(BoardLaunch, NeitherFolderHoldingTheGameIsAnErrorNamingBoth) {
  GameDir dir;
  dir.UseDropFile("door32.sys", Door32SysText("2", "-1", "ENiGMA-BBS", "546", "\r\n"));
  WriteFile(dir.path() / "bourse.cfg",
            (dir.path() / "door32.sys").string() + "\r\nTest BBS\r\nJane\r\nSysop\r\n");
  fs::remove(dir.path() / "sysop.cfg");
  GameDir elsewhere(GameDir::Contents::Nothing);
  std::unique_ptr<RemoteCaller> caller =
      CallerOnPty(dir, {.args = {(dir.path() / "bourse.cfg").string()},
                        .env = SysopEnvironment("5"),
                        .workingDirectory = elsewhere.path().string()});
  EXPECT_TRUE(caller->Await("Sorry, an error ends the game here: File not found."))
      << caller->received();
  EXPECT_EQ(caller->WaitForExit(), 1) << "a visit that could not start";
  const std::string log = ReadFile(elsewhere.path() / "LINTEL.ERR");
  EXPECT_NE(log.find("sysop.cfg is in neither " + elsewhere.path().string() + " nor " +
                     dir.path().string()),
            std::string::npos)
      << log;
}

TEST(BoardLaunch, WwivsTimeLeftIsReadAsSeconds) {
  GameDir dir;
  dir.UseDropFile("door32.sys", Door32SysText("0", "0", "WWIV 5.9", "60", "\r\n"));  // one minute
  std::vector<std::string> env = SysopEnvironment("5");
  env.push_back("BOURSE_CALLER=stdio");
  std::unique_ptr<RemoteCaller> caller = CallerOnPty(dir, {.env = env});
  EXPECT_TRUE(caller->Await("Sorry, but your time has expired!")) << caller->received();
  EXPECT_EQ(caller->WaitForExit(), 0);
  const std::string log = WithoutClock(ReadFile(dir.path() / "bourse.log"));
  EXPECT_NE(
      log.find("JOHN SMITH left at <TIME> without a finished play: the caller's time was up."),
      std::string::npos)
      << log;
}

TEST(BoardLaunch, SynchronetsSocketGetsNoTelnetOfTheDoors) {
  GameDir dir;
  SocketPair line = MakeSocketPair();
  dir.UseDropFile("DOOR32.SYS", Door32SysText("2", std::to_string(line.door.get()),
                                              "Synchronet BBS for Linux Version 3.20", "60", "\n"));
  std::unique_ptr<RemoteCaller> caller =
      CallerOnSocket(dir, {.env = SysopEnvironment("5")}, line.door.get(), std::move(line.caller));
  line.door.Reset();
  PlayWholeVisit(dir, *caller);
  EXPECT_EQ(caller->received().find('\xff'), std::string::npos) << "no telnet negotiation";
}

TEST(BoardLaunch, RawDescriptorIsAPlainByteStream) {
  GameDir dir;
  dir.UseDoorSys("COM1:");
  SocketPair line = MakeSocketPair();
  std::vector<std::string> env = SysopEnvironment("5");
  env.push_back("BOURSE_CALLER=raw:" + std::to_string(line.door.get()));
  std::unique_ptr<RemoteCaller> caller =
      CallerOnSocket(dir, {.env = env}, line.door.get(), std::move(line.caller));
  line.door.Reset();
  PlayWholeVisit(dir, *caller);
  EXPECT_EQ(caller->received().find('\xff'), std::string::npos) << "no telnet on a raw line";
}

TEST(BoardLaunch, EnigmasSocketDoorConnectsBackToTheBoard) {
  // ENiGMA 1/2's io: socket listens on a port ({srvPort}) for the door to connect to.
  UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener.get(), 1), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);

  GameDir dir;
  dir.UseDropFile("door32.sys", Door32SysText("2", "-1", "ENiGMA-BBS", "546", "\r\n"));
  std::vector<std::string> env = SysopEnvironment("5");
  env.push_back("BOURSE_CALLER=tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  auto door = std::make_unique<Door>(dir, DoorStart{.env = env});
  pollfd p{listener.get(), POLLIN, 0};
  ASSERT_EQ(PollUntil(&p, 1, std::chrono::steady_clock::now() + 10s), 1);
  UniqueFd to(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
  ASSERT_TRUE(to.valid());
  UniqueFd from(dup(to.get()));
  RemoteCaller caller(std::move(door), std::move(to), std::move(from));
  PlayWholeVisit(dir, caller);
  EXPECT_EQ(caller.received().find('\xff'), std::string::npos) << "a raw connection";
}

// One door entry for every node, as Synchronet runs it: the start-up
// directory is the game's, the command line `bourse bourse.cfg %f` names
// each node's drop file in its temp directory; nodes 1 and 2 on Socket I/O
// (the handle in DOOR32.SYS), 3 and 4 on Standard I/O. All four play at once,
// each under its own name, with the board's name from bourse.cfg.
TEST(BoardLaunch, OneEntryServesEveryNodeAtOnce) {
  GameDir dir;
  WriteFile(dir.path() / "bourse.cfg", "DOOR32.SYS\r\nOne Board\r\nJane\r\nSysop\r\n");
  GameDir board(GameDir::Contents::Nothing);
  const char* names[] = {"TRADER ONE", "TRADER TWO", "TRADER THREE", "TRADER FOUR"};
  std::vector<std::unique_ptr<RemoteCaller>> callers;
  for (int node = 1; node <= 4; ++node) {
    const bool socketIo = node <= 2;
    SocketPair line = MakeSocketPair();
    const std::string handle = socketIo ? std::to_string(line.door.get()) : "-1";
    std::string text;
    for (const std::string& l :
         {std::string(socketIo ? "2" : "0"), handle, std::string("38400"),
          std::string("Synchronet BBS for Linux Version 3.22"), std::to_string(node),
          std::string(names[node - 1]), std::string("Trader"), std::string("50"), std::string("60"),
          std::string("1"), std::to_string(node)}) {
      text += l + "\n";
    }
    const fs::path temp = board.path() / ("node" + std::to_string(node)) / "temp";
    fs::create_directories(temp);
    WriteFile(temp / "DOOR32.SYS", text);
    DoorStart start{.args = {"bourse.cfg", (temp / "DOOR32.SYS").string()},
                    .env = SysopEnvironment(std::to_string(node))};
    if (socketIo) {
      callers.push_back(CallerOnSocket(dir, start, line.door.get(), std::move(line.caller)));
    } else {
      start.env.push_back("BOURSE_CALLER=stdio");
      callers.push_back(CallerOnPty(dir, start));
    }
  }
  for (auto& caller : callers) ASSERT_TRUE(caller->Await("to Continue")) << caller->received();
  for (int node = 1; node <= 4; ++node) {
    EXPECT_TRUE(fs::exists(dir.path() / "nodes" / (std::to_string(node) + ".sock"))) << node;
  }
  for (auto& caller : callers) {
    EXPECT_EQ(PlayShort(*caller, {.titleSeen = true}), 0) << caller->received();
    const std::string& seen = caller->received();
    EXPECT_NE(seen.find("One Board", seen.find("Please wait while")), std::string::npos) << seen;
  }
  const std::string log = ReadFile(dir.path() / "bourse.log");
  for (const char* name : names) {
    EXPECT_NE(log.find(std::string(name) + " enter the game"), std::string::npos) << log;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

// A board that names a handle it never left open: 3 and 4 are then the
// door's own wake pipe, and must never become the caller's line.
TEST(BoardLaunch, AStaleHandleLeavesTheCallerOnStandardIo) {
  for (const char* handle : {"3", "4"}) {
    SCOPED_TRACE(handle);
    GameDir dir;
    dir.UseDropFile("door32.sys", Door32SysText("2", handle, "Test BBS", "60", "\r\n"));
    std::unique_ptr<RemoteCaller> caller = CallerOnPty(dir, {.env = SysopEnvironment("5")});
    PlayWholeVisit(dir, *caller);
  }
}

TEST(BoardLaunch, DelIsBackspace) {
  // "2", DEL, "3", Enter buys stock 3 (at $18: 555 shares of $10,000), not stock 2 ($22: 454).
  GameDir dir;
  dir.UseDoorSys("COM1:");
  std::vector<std::string> env = SysopEnvironment("5");
  env.push_back("BOURSE_CALLER=stdio");
  std::unique_ptr<RemoteCaller> caller = CallerOnPty(dir, {.env = env});
  ASSERT_TRUE(caller->Await("to Continue")) << caller->received();
  caller->Type("\r");
  ASSERT_TRUE(caller->Await("Days left")) << caller->received();
  caller->Settle();
  caller->Type("b");  // the trade screen, then its purchase
  ASSERT_TRUE(caller->Await("Other keys")) << caller->received();
  caller->Settle();
  caller->Type("b");
  ASSERT_TRUE(caller->Await("Buy Stock in [1-10]- ")) << caller->received();
  caller->Settle();
  caller->Type(
      "2\x7f"
      "3\r");
  EXPECT_TRUE(caller->Await("You can afford 555 shares.")) << caller->received();
}

TEST(LineErrors, ALineThatCannotBeOpenedIsNamedNeverACarrierLost) {
  struct Case {
    const char* dropFile;
    std::string text;
    std::string setting;
    std::string named;
  } cases[] = {
      {"DOOR.SYS", CrLfText(DoorSysLines("COM1:")), "BOURSE_COM1=/dev/no-such-line",
       "BOURSE_COM1=/dev/no-such-line"},
      {"DOOR.SYS", CrLfText(DoorSysLines("COM1:")), "BOURSE_COM1=fd:987", "BOURSE_COM1=fd:987"},
      {"door32.sys", Door32SysText("2", "-1", "ENiGMA-BBS", "546", "\r\n"), "BOURSE_SEED=1",
       "DOOR32.SYS handle -1"},
      {"door32.sys", Door32SysText("2", "3", "Test BBS", "60", "\r\n"), "BOURSE_SEED=1",
       "DOOR32.SYS handle 3"},
      {"door32.sys", Door32SysText("2", "4", "Test BBS", "60", "\r\n"), "BOURSE_SEED=1",
       "DOOR32.SYS handle 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    GameDir dir;
    dir.UseDropFile(c.dropFile, c.text);
    std::vector<std::string> env = SysopEnvironment("5");
    env.push_back(c.setting);
    Door door(dir, {.env = env});  // standard I/O is /dev/null: no caller there
    EXPECT_EQ(door.WaitForExit(15s), 1);
    const std::string log = ReadFile(dir.path() / "LINTEL.ERR");
    EXPECT_NE(log.find(c.named), std::string::npos) << log;
    EXPECT_EQ(log.find("Carrier"), std::string::npos) << log;
  }
}

// A node whose door configuration is missing (ENiGMA's node numbers run up
// to its connections, not its nodeMax): the caller on the pty is told in a
// line, and LINTEL.ERR in the game's folder names the file and the folder.
TEST(StartErrors, AMissingConfigurationIsToldToTheCallerAndNamedInTheGamesLog) {
  for (const char* setting : {"BOURSE_CALLER=stdio", "BOURSE_SEED=1"}) {
    SCOPED_TRACE(setting);
    GameDir dir;
    GameDir elsewhere(GameDir::Contents::Nothing);
    std::vector<std::string> env = SysopEnvironment("5");
    env.push_back(setting);
    std::unique_ptr<RemoteCaller> caller =
        CallerOnPty(dir, {.args = {(dir.path() / "node9-32.cfg").string()},
                          .env = env,
                          .workingDirectory = elsewhere.path().string()});
    EXPECT_TRUE(
        caller->Await("Sorry, an error ends the game here: File not found. Please tell the sysop."))
        << caller->received();
    EXPECT_EQ(caller->WaitForExit(), 1) << "a visit that could not start";
    const std::string log = ReadFile(dir.path() / "LINTEL.ERR");
    EXPECT_NE(log.find("node9-32.cfg, the door configuration named on the command line (looked "
                       "for in " +
                       dir.path().string() + ")"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR #  53"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(elsewhere.path() / "LINTEL.ERR"));
  }
}

// A socket door (standard output /dev/null) whose drop file is missing: the
// board's log gets the line on standard error, LINTEL.ERR the same.
TEST(StartErrors, AMissingDropFileIsALineInTheBoardsLog) {
  GameDir dir;
  WriteFile(dir.path() / "bourse.cfg", "DOOR32.SYS\r\nOne Board\r\nJane\r\nSysop\r\n");
  GameDir board(GameDir::Contents::Nothing);
  const fs::path dropFile = board.path() / "node2" / "temp" / "DOOR32.SYS";
  int errPipe[2];
  ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
  UniqueFd errRead(errPipe[0]), errWrite(errPipe[1]);
  Door door(dir, {.args = {"bourse.cfg", dropFile.string()},
                  .env = SysopEnvironment("5"),
                  .err = errWrite.get()});
  errWrite.Reset();
  EXPECT_EQ(door.WaitForExit(15s), 1);
  const std::string want = "File not found: " + dropFile.string() +
                           ", the drop file (looked for in " + dropFile.parent_path().string() +
                           ")";
  EXPECT_EQ(ReadToEnd(errRead.get()), "bourse: " + want + "\n");
  const std::string log = ReadFile(dir.path() / "LINTEL.ERR");
  EXPECT_NE(log.find("Lintel: " + want), std::string::npos) << log;
}

// A drop file whose name is of no kind the door reads, named on the command
// line or on bourse.cfg's first line: the caller on standard I/O is told, the
// board's log and LINTEL.ERR name the file, and the exit status is a failure.
TEST(StartErrors, ADropFileOfNoKnownNameIsToldAndLogged) {
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
    std::string namedBy;
  } cases[] = {
      {{"bourse.cfg", "X.SYS"}, "DOOR.SYS", "named on the command line"},
      {{"bourse.cfg"}, "c:\\bbs\\node1\\exitinfo.bbs", "on line 1 of bourse.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.namedBy);
    GameDir dir;
    WriteFile(dir.path() / "bourse.cfg", c.firstLine + "\r\nTest BBS\r\nJane\r\nSysop\r\n");
    int errPipe[2];
    ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
    UniqueFd errRead(errPipe[0]), errWrite(errPipe[1]);
    std::unique_ptr<RemoteCaller> caller =
        CallerOnPty(dir, {.args = c.args, .env = SysopEnvironment("5"), .err = errWrite.get()});
    errWrite.Reset();
    EXPECT_TRUE(
        caller->Await("Sorry, an error ends the game here: Bad file name. Please tell the sysop."))
        << caller->received();
    EXPECT_EQ(caller->WaitForExit(), 1);
    const std::string named = c.args.size() > 1 ? "X.SYS" : "C:\\BBS\\NODE1\\EXITINFO.BBS";
    EXPECT_NE(ReadToEnd(errRead.get()).find("Configuration error!  You must specify the path"),
              std::string::npos);
    const std::string log = ReadFile(dir.path() / "LINTEL.ERR");
    EXPECT_NE(log.find("Lintel: " + named + ", the drop file " + c.namedBy +
                       ", is of no kind the door reads: its name must end in PCBOARD.SYS, "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Lintel: ERROR #  64  in Line 0 "), std::string::npos) << log;
  }
}

// A local visit with nobody at a terminal (a board's local entry with
// standard I/O not a terminal, or bourse LOCAL from cron) would wait for
// ever: it ends at once and says why on standard error.
TEST(StartErrors, ALocalVisitWithoutATerminalSaysSoAndFails) {
  for (const bool fromDropFile : {false, true}) {
    SCOPED_TRACE(fromDropFile ? "a drop file of a local visit" : "bourse LOCAL");
    GameDir dir;
    if (fromDropFile) dir.UseDoorSys("COM0:");
    int outPipe[2], errPipe[2];
    ASSERT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
    UniqueFd outRead(outPipe[0]), outWrite(outPipe[1]), errRead(errPipe[0]), errWrite(errPipe[1]);
    Door door(dir, {.args = {fromDropFile ? "bourse.cfg" : "LOCAL"},
                    .env = SysopEnvironment("5"),
                    .out = outWrite.get(),
                    .err = errWrite.get()});
    outWrite.Reset();
    errWrite.Reset();
    EXPECT_EQ(door.WaitForExit(5s), 1);
    EXPECT_EQ(
        ReadToEnd(errRead.get())
            .rfind("bourse: a local visit needs a terminal: standard input and output are not one",
                   0),
        0u);
    EXPECT_EQ(ReadToEnd(outRead.get()), "");
    if (fromDropFile) {
      EXPECT_EQ(ReadFile(dir.path() / "DOOR.SYS"), CrLfText(DoorSysLines("COM0:")));
    }
  }
}

TEST(LineErrors, TheCallerOnStandardIoIsToldOfAnErrorBeforeTheFarewell) {
  GameDir dir;
  dir.UseDoorSys("COM1:");
  WriteFile(dir.path() / "bxhighs.dat", "\"Ann\",12x,\"12-01-2026\"\r\n");
  std::vector<std::string> env = SysopEnvironment("5");
  env.push_back("BOURSE_CALLER=stdio");
  std::unique_ptr<RemoteCaller> caller = CallerOnPty(dir, {.env = env});
  EXPECT_TRUE(caller->Await("Sorry, an error ends the game here: Type Mismatch."))
      << caller->received();
  EXPECT_TRUE(caller->Await("Thank you for using")) << caller->received();
  EXPECT_EQ(caller->WaitForExit(), 1) << "bxhighs.dat is read before the game's first screen";
}

}  // namespace
