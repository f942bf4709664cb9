// The ways a board or the sysop ends a door from outside: SIGTERM at a node's
// shutdown, SIGHUP at a hang-up, SIGINT; and the sysop's terminal closed under
// the door when no SIGHUP reaches it. Each ends the visit in order: exit 0,
// the drop file written back, the terminal as it was; a remote caller is
// still served when only the sysop's terminal went; and the sysop's normal
// screen keeps the door's last words.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/input_file.h"
#include "platform/line_reader.h"
#include "tests/e2e/console_fixtures.h"
#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"
#include "tests/e2e/status_figures.h"

namespace {

using namespace bourse::e2e;

// Line 17 of the DOOR.SYS fixture as the write-back gives it: dashes, not slashes.
bool WrittenBack(const GameDir& dir) {
  const std::vector<std::string> lines =
      bourse::platform::SplitLines(ReadFile(dir.path() / "DOOR.SYS"));
  return lines.size() >= 17 && lines[16] == "12-20-94";
}

// What the sysop's terminal showed after the door left the alternate screen.
std::string AfterTheDoor(const SysopTerminal& t) {
  const std::string& all = t.received();
  const size_t left = all.rfind("\x1b[?1049l");
  return left == std::string::npos ? std::string() : all.substr(left);
}

const int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};

TEST(StopSignals, EndALocalVisitInOrder) {
  for (int sig : kStopSignals) {
    for (const char* port : {"", "COM0:"}) {  // LOCAL, and a drop file of a local visit
      SCOPED_TRACE(std::string(strsignal(sig)) + " " + (*port ? port : "LOCAL"));
      GameDir dir;
      if (*port) dir.UseDoorSys(port);
      SysopTerminal t;
      const termios before = t.Mode();
      Door door(dir, {.args = {*port ? "bourse.cfg" : "LOCAL"},
                      .env = SysopEnvironment("3"),
                      .controllingTerminal = t.slave()});
      ASSERT_TRUE(t.WaitForText(23, "Press <ENTER> to Continue")) << t.Dump();
      door.Signal(sig);
      EXPECT_EQ(t.WaitForExit(door, 5s), 0) << t.Dump();
      EXPECT_TRUE(SameTerminalMode(before, t.Mode()));
      if (*port) {
        EXPECT_TRUE(WrittenBack(dir)) << ReadFile(dir.path() / "DOOR.SYS");
      }
      EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
    }
  }
}

// The end line in bourse.log of a visit that entered the game and was ended
// by `sig`: the board's hang-up is the caller's, any other signal is not.
std::string EndLineOf(int sig) {
  return std::string("JOHN SMITH left at <TIME> without a finished play: ") +
         (sig == SIGHUP ? "the caller hung up." : "stopped by a signal.");
}

TEST(StopSignals, EndARemoteVisitInOrder) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    for (const bool door32 : {false, true}) {  // the caller on standard I/O, or on a socket
      SCOPED_TRACE(std::string(strsignal(sig)) + (door32 ? " DOOR32.SYS socket" : " stdio"));
      GameDir dir;
      std::unique_ptr<RemoteCaller> caller;
      if (door32) {
        SocketPair line = MakeSocketPair();
        dir.UseDropFile("DOOR32.SYS", Door32SysText("2", std::to_string(line.door.get())));
        caller = CallerOnSocket(dir, {.env = SysopEnvironment("3")}, line.door.get(),
                                std::move(line.caller));
      } else {
        dir.UseDoorSys("COM1:");
        std::vector<std::string> env = SysopEnvironment("3");
        env.push_back("BOURSE_CALLER=stdio");
        caller = CallerOnPty(dir, {.env = env});
      }
      ASSERT_TRUE(caller->Await("to Continue")) << caller->received();
      caller->Settle();
      caller->door().Signal(sig);
      EXPECT_EQ(caller->WaitForExit(), 0);
      if (!door32) {
        EXPECT_TRUE(WrittenBack(dir)) << ReadFile(dir.path() / "DOOR.SYS");
      }
      const std::string log = WithoutClock(ReadFile(dir.path() / "bourse.log"));
      EXPECT_NE(log.find(EndLineOf(sig) + "\r\n"), std::string::npos) << log;
    }
  }
}

// A board started under nohup ignores SIGHUP, and so would every door it
// starts: the door takes the board's SIGHUP as the caller's hang-up anyway,
// at once instead of at the board's SIGTERM seconds later.
TEST(StopSignals, AHangUpEndsARemoteVisitThatInheritedSigHupIgnored) {
  GameDir dir;
  dir.UseDoorSys("COM1:");
  std::vector<std::string> env = SysopEnvironment("3");
  env.push_back("BOURSE_CALLER=stdio");
  std::unique_ptr<RemoteCaller> caller = CallerOnPty(dir, {.env = env, .ignoreHangUp = true});
  ASSERT_TRUE(caller->Await("to Continue")) << caller->received();
  caller->Settle();
  caller->door().Signal(SIGHUP);
  EXPECT_EQ(caller->door().WaitForExit(2s), 0);
  EXPECT_TRUE(WrittenBack(dir)) << ReadFile(dir.path() / "DOOR.SYS");
}

TEST(SysopTerminalGone, ALocalVisitEndsAsAHangUp) {
  GameDir dir;
  dir.UseDoorSys("COM0:");
  auto t = std::make_unique<SysopTerminal>();
  // The terminal is the door's standard I/O but not its controlling
  // terminal, and SIGHUP is ignored: no signal tells the door it went.
  Door door(
      dir,
      {.env = SysopEnvironment("3"), .in = t->slave(), .out = t->slave(), .ignoreHangUp = true});
  ASSERT_TRUE(t->WaitForText(23, "Press <ENTER> to Continue")) << t->Dump();
  t.reset();  // the sysop closes the terminal
  EXPECT_EQ(door.WaitForExit(5s), 0);
  EXPECT_TRUE(WrittenBack(dir)) << ReadFile(dir.path() / "DOOR.SYS");
}

TEST(SysopTerminalGone, ARemoteVisitGoesOnForTheCallerAndBurnsNothing) {
  GameDir dir;
  dir.UseDoorSys("COM1:");
  SocketPair line = MakeSocketPair();
  auto t = std::make_unique<SysopTerminal>();
  std::vector<std::string> env = SysopEnvironment("3");
  env.push_back("BOURSE_COM1=fd:" + std::to_string(line.door.get()));
  std::unique_ptr<RemoteCaller> caller =
      CallerOnSocket(dir, {.env = env, .in = t->slave(), .out = t->slave(), .ignoreHangUp = true},
                     line.door.get(), std::move(line.caller));
  line.door.Reset();
  Door& running = caller->door();
  ASSERT_TRUE(caller->Await("to Continue")) << caller->received();
  ASSERT_TRUE(t->WaitForText(24, "JOHN SMITH")) << t->Dump();
  t.reset();  // the sysop's terminal goes; the caller stays
  std::this_thread::sleep_for(500ms);
  const auto before = running.CpuTime();
  std::this_thread::sleep_for(3s);
  const auto used = running.CpuTime() - before;
  EXPECT_LT(used, 150ms) << "of 3 s: under 5 % of a core";
  caller->Settle();
  caller->Type("\r");
  EXPECT_TRUE(caller->Await("Days left")) << caller->received();
  caller->HangUp();
  EXPECT_EQ(running.WaitForExit(5s), 0);
}

// The trap's pause is a wait like any other: a stop signal there ends the
// visit, and LINTEL.ERR keeps what failed and the trap's line. A damaged
// sysop.cfg is met before the game's first screen: the visit could not start.
TEST(StopSignals, DuringTheTrapsPauseKeepTheErrorLog) {
  GameDir dir;
  std::string cfg = ReadFile(dir.path() / "sysop.cfg");
  cfg.replace(cfg.find("\r\n30\r\n"), 6, "\r\nabc\r\n");  // the game days
  WriteFile(dir.path() / "sysop.cfg", cfg);
  SysopTerminal t;
  Door door(dir,
            {.args = {"LOCAL"}, .env = SysopEnvironment("3"), .controllingTerminal = t.slave()});
  ASSERT_TRUE(t.WaitForText(20, "Aborting")) << t.Dump();
  door.Signal(SIGTERM);
  EXPECT_EQ(t.WaitForExit(door, 10s), 1) << t.Dump();
  const std::string log = ReadFile(dir.path() / "LINTEL.ERR");
  EXPECT_NE(log.find("sysop.cfg"), std::string::npos) << log;
  EXPECT_NE(log.find("Lintel: ERROR #  13  in Line"), std::string::npos) << log;
}

TEST(SysopNote, TheLastWordsStayOnTheSysopsNormalScreen) {
  struct Case {
    const char* what;
    const char* port;  // "" for LOCAL
    bool damagedHighScores;
    std::vector<std::string> want;
  } cases[] = {
      {"a local visit's return", "", false, {"Returning you to DOS"}},
      {"the farewell of a drop file's visit",
       "COM0:",
       false,
       {"Thank you for using Bourselot!", "Please wait while Test BBS reloads."}},
      {"an error and its log line",
       "",
       true,
       {"Type Mismatch  Aborting", "bxhighs.dat", "Lintel: ERROR #  13", "LINTEL.ERR"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir dir;
    if (*c.port) dir.UseDoorSys(c.port);
    if (c.damagedHighScores)
      WriteFile(dir.path() / "bxhighs.dat", "\"Ann\",12x,\"12-01-2026\"\r\n");
    SysopTerminal t;
    Door door(dir, {.args = {*c.port ? "bourse.cfg" : "LOCAL"},
                    .env = SysopEnvironment("3"),
                    .controllingTerminal = t.slave()});
    if (c.damagedHighScores) {
      ASSERT_TRUE(t.WaitForText(20, "Type Mismatch")) << t.Dump();
      t.Send(" ");
    } else {
      ASSERT_TRUE(t.WaitForText(23, "Press <ENTER> to Continue")) << t.Dump();
      t.Send(kF8);
    }
    // bxhighs.dat is read before the game's first screen: that visit could not start.
    EXPECT_EQ(t.WaitForExit(door, 10s), c.damagedHighScores ? 1 : 0) << t.Dump();
    const std::string after = AfterTheDoor(t);
    for (const std::string& text : c.want) EXPECT_NE(after.find(text), std::string::npos) << after;
  }
}

// ---- The sysop's shell while the visit is ended from outside

const std::string kF5Key = "\x1b[15~";

// A sysop's shell that ignores a hang-up and never ends by itself; it leaves
// its process number in shell.pid.
std::string StubbornShell(const GameDir& dir) {
  const fs::path shell = dir.path() / "shell.sh";
  WriteFile(shell, "#!/bin/sh\necho $$ > \"" + (dir.path() / "shell.pid").string() +
                       "\"\ntrap '' HUP\nwhile :; do sleep 1; done\n");
  fs::permissions(shell, fs::perms::owner_all);
  return "SHELL=" + shell.string();
}

// The shell's process number once it has started; 0 when it never did.
pid_t ShellStarted(const GameDir& dir) {
  for (int i = 0; i < 500; ++i) {
    const std::string text = ReadFile(dir.path() / "shell.pid");
    if (!text.empty() && text.back() == '\n') return std::stoi(text);
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

// Gone, or a zombie its new parent has not reaped yet, within five seconds.
bool ProcessGone(pid_t pid) {
  for (int i = 0; i < 250; ++i) {
    std::string state;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!(stat >> state >> state >> state) || state == "Z") return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// How the visit is ended from outside: a stop signal, or the caller's hang-up.
struct Stop {
  const char* what;
  int sig;  // 0: the caller hangs up
};
const Stop kStops[] = {{"SIGTERM", SIGTERM},
                       {"SIGHUP", SIGHUP},
                       {"SIGINT", SIGINT},
                       {"SIGQUIT", SIGQUIT},
                       {"the caller's hang-up", 0}};

// As a board does: the stop, then SIGKILL when the door is still there 5 s
// later. The door's exit code.
int StopAsABoardDoes(Door& door, const Stop& stop, const std::function<void()>& hangUp) {
  if (stop.sig != 0) {
    door.Signal(stop.sig);
  } else {
    hangUp();
  }
  const int code = door.WaitForExit(5s);
  if (code != -1) return code;
  door.Signal(SIGKILL);
  return door.WaitForExit(kScreenWait);
}

// The watcher's environment with `shell` (a SHELL= setting) for its F5.
std::vector<std::string> WatcherWithShell(const std::string& shell) {
  std::vector<std::string> env = SysopEnvironment("7");
  env.push_back(shell);
  return env;
}

TEST(StopDuringTheShell, AtAWatcherEndsTheShellThereAndThenTheVisitInOrder) {
  for (const Stop& stop : kStops) {
    SCOPED_TRACE(stop.what);
    GameDir dir;
    CallerVisit visit(dir);
    Watcher w(dir, WatcherWithShell(StubbornShell(dir)));
    ASSERT_TRUE(w.terminal.Shows(24, 1, "3 (19200E) JOHN SMITH"));
    ASSERT_TRUE(w.terminal.Send(kF5Key));
    ASSERT_TRUE(visit.caller.WaitFor([](const bourse::platform::ScreenModel& s) {
      return ScreenHolds(s, "Sysop has exited to DOS ...");
    })) << visit.caller.Dump();
    const pid_t shell = ShellStarted(dir);
    ASSERT_GT(shell, 0);

    EXPECT_EQ(StopAsABoardDoes(*visit.door, stop, [&] { visit.caller.HangUp(); }), 0);
    EXPECT_TRUE(WrittenBack(dir)) << ReadFile(dir.path() / "DOOR.SYS");
    EXPECT_EQ(w.terminal.WaitForExit(w.door), 0);
    EXPECT_NE(w.terminal.received().find("The visit on node 3 has ended."), std::string::npos)
        << w.terminal.received();
    EXPECT_TRUE(ProcessGone(shell));
  }
}

// A caller on a socket at the title screen, and the sysop's own terminal
// beside it, with `shell` (a SHELL= setting) for F5.
struct SysopTerminalVisit {
  SysopTerminalVisit(GameDir& dir, const std::string& shell) : before(t.Mode()) {
    dir.UseDoorSys("COM1:");
    SocketPair line = MakeSocketPair();
    std::vector<std::string> env = SysopEnvironment("3");
    env.push_back("BOURSE_COM1=fd:" + std::to_string(line.door.get()));
    env.push_back(shell);
    caller = CallerOnSocket(dir, {.env = env, .controllingTerminal = t.slave()}, line.door.get(),
                            std::move(line.caller));
    line.door.Reset();
    EXPECT_TRUE(caller->Await("to Continue")) << caller->received();
    EXPECT_TRUE(t.WaitForText(24, "JOHN SMITH")) << t.Dump();
  }
  SysopTerminal t;
  const termios before;  // the terminal's mode before the door
  std::unique_ptr<RemoteCaller> caller;
};

TEST(StopDuringTheShell, OnTheSysopsTerminalEndsTheShellAndThenTheVisitInOrder) {
  for (const Stop& stop : kStops) {
    SCOPED_TRACE(stop.what);
    GameDir dir;
    SysopTerminalVisit visit(dir, StubbornShell(dir));
    SysopTerminal& t = visit.t;
    std::unique_ptr<RemoteCaller>& caller = visit.caller;
    ASSERT_TRUE(t.Send(kF5Key));
    ASSERT_TRUE(caller->Await("Sysop has exited to DOS ...")) << caller->received();
    const pid_t shell = ShellStarted(dir);
    ASSERT_GT(shell, 0);
    // A key for the shell, which does not read it: the door leaves it alone.
    ASSERT_TRUE(t.Send("x"));
    const auto cpuBefore = caller->door().CpuTime();
    std::this_thread::sleep_for(1s);
    EXPECT_LT((caller->door().CpuTime() - cpuBefore).count(), 100) << "ms of CPU in one second";

    EXPECT_EQ(StopAsABoardDoes(caller->door(), stop, [&] { caller->HangUp(); }), 0);
    EXPECT_TRUE(WrittenBack(dir)) << ReadFile(dir.path() / "DOOR.SYS");
    EXPECT_TRUE(ProcessGone(shell));
    t.Settle();
    EXPECT_TRUE(SameTerminalMode(visit.before, t.Mode()));
  }
}

// ---- What the sysop started from the shell

// A sysop's shell that ignores a hang-up and starts three jobs that do too:
// one in its own process group, one in its own process group and one in a
// session of its own. It leaves their process numbers in jobs, then its own
// in shell.pid, and then ends at once or runs on.
std::string ShellWithJobs(const GameDir& dir, bool endsAtOnce) {
  const fs::path shell = dir.path() / "shell.sh";
  const std::string jobs = (dir.path() / "jobs").string();
  WriteFile(shell, "#!/bin/sh\ntrap '' HUP\nJ='" + jobs +
                       "'\n"
                       "sleep 1000 & echo $! > \"$J\"\n"
                       "perl -e 'setpgrp(0, 0); exec @ARGV' sleep 1000 & echo $! >> \"$J\"\n"
                       "setsid sh -c \"sleep 1000 & echo \\$! >> '$J'; wait\" &\n"
                       "while [ $(wc -l < \"$J\") -lt 3 ]; do sleep 0.05; done\n"
                       "echo $$ > \"" +
                       (dir.path() / "shell.pid").string() + "\"\n" +
                       (endsAtOnce ? "" : "while :; do sleep 1; done\n"));
  fs::permissions(shell, fs::perms::owner_all);
  return "SHELL=" + shell.string();
}

std::vector<pid_t> Jobs(const GameDir& dir) {
  std::vector<pid_t> jobs;
  for (const std::string& line : bourse::platform::SplitLines(ReadFile(dir.path() / "jobs"))) {
    jobs.push_back(std::stoi(line));
  }
  return jobs;
}

// How the shell's time ends: the board stops the visit, or the sysop leaves the shell.
const struct {
  const char* what;
  bool endsAtOnce;
} kShellEnds[] = {{"SIGTERM during the shell", false}, {"the shell's own end", true}};

TEST(TheShellsJobs, OnTheSysopsTerminalGoWithTheShell) {
  for (const auto& end : kShellEnds) {
    SCOPED_TRACE(end.what);
    GameDir dir;
    SysopTerminalVisit visit(dir, ShellWithJobs(dir, end.endsAtOnce));
    ASSERT_TRUE(visit.t.Send(kF5Key));
    ASSERT_GT(ShellStarted(dir), 0);
    const std::vector<pid_t> jobs = Jobs(dir);
    ASSERT_EQ(jobs.size(), 3u);
    if (end.endsAtOnce) {
      ASSERT_TRUE(visit.caller->Await("I'm back. Thanks for waiting!")) << visit.caller->received();
    } else {
      EXPECT_EQ(StopAsABoardDoes(visit.caller->door(), {"SIGTERM", SIGTERM}, [] {}), 0);
      EXPECT_TRUE(WrittenBack(dir)) << ReadFile(dir.path() / "DOOR.SYS");
    }
    for (pid_t job : jobs) EXPECT_TRUE(ProcessGone(job)) << "job " << job;
  }
}

TEST(TheShellsJobs, AtAWatcherGoWithTheShell) {
  for (const auto& end : kShellEnds) {
    SCOPED_TRACE(end.what);
    GameDir dir;
    CallerVisit visit(dir);
    Watcher w(dir, WatcherWithShell(ShellWithJobs(dir, end.endsAtOnce)));
    ASSERT_TRUE(w.terminal.Shows(24, 1, "3 (19200E) JOHN SMITH"));
    ASSERT_TRUE(w.terminal.Send(kF5Key));
    ASSERT_GT(ShellStarted(dir), 0);
    const std::vector<pid_t> jobs = Jobs(dir);
    ASSERT_EQ(jobs.size(), 3u);
    if (end.endsAtOnce) {
      ASSERT_TRUE(visit.caller.WaitFor([](const bourse::platform::ScreenModel& s) {
        return ScreenHolds(s, "I'm back. Thanks for waiting!");
      })) << visit.caller.Dump();
    } else {
      EXPECT_EQ(StopAsABoardDoes(*visit.door, {"SIGTERM", SIGTERM}, [] {}), 0);
      EXPECT_EQ(w.terminal.WaitForExit(w.door), 0);
    }
    for (pid_t job : jobs) EXPECT_TRUE(ProcessGone(job)) << "job " << job;
  }
}

// ---- The watcher stopped from outside

// How the watcher itself is stopped: a stop signal to it, or its terminal
// closed under it (an ssh link that drops), whose hang-up reaches it as SIGHUP.
const Stop kWatcherStops[] = {{"SIGTERM", SIGTERM},
                              {"SIGHUP", SIGHUP},
                              {"SIGINT", SIGINT},
                              {"SIGQUIT", SIGQUIT},
                              {"its terminal closed", 0}};

// The watcher's end after `stop`: its exit code, and when its terminal is
// still there, the terminal's mode as before it and its last words.
void ExpectDetachedInOrder(Watcher& w, const Stop& stop) {
  const termios before = SysopTerminal().Mode();
  if (stop.sig != 0) {
    w.door.Signal(stop.sig);
  } else {
    w.terminal.HangUp();
  }
  EXPECT_EQ(w.terminal.WaitForExit(w.door), 128 + (stop.sig != 0 ? stop.sig : SIGHUP));
  if (stop.sig == 0) return;
  EXPECT_TRUE(SameTerminalMode(before, w.terminal.Mode()));
  EXPECT_NE(AfterTheDoor(w.terminal).find("Detached from node 3; the visit goes on.\r\n"),
            std::string::npos)
      << w.terminal.received();
}

// The visit plays on without a watcher, and the next one attaches.
void ExpectTheVisitGoesOn(GameDir& dir, CallerVisit& visit) {
  EXPECT_NE(Who(dir).find("  no"), std::string::npos) << Who(dir);
  Watcher next(dir);
  EXPECT_TRUE(next.terminal.Shows(24, 1, "3 (19200E) JOHN SMITH"));
  EXPECT_EQ(visit.door->WaitForExit(0ms), -1);
}

TEST(StopAtTheWatcher, DetachesItInOrder) {
  for (const Stop& stop : kWatcherStops) {
    SCOPED_TRACE(stop.what);
    GameDir dir;
    CallerVisit visit(dir);
    Watcher w(dir);
    ASSERT_TRUE(w.terminal.Shows(24, 1, "3 (19200E) JOHN SMITH"));
    ExpectDetachedInOrder(w, stop);
    ExpectTheVisitGoesOn(dir, visit);
  }
}

TEST(StopAtTheWatcher, DuringItsShellEndsTheShellAndItsJobsFirst) {
  for (const Stop& stop : kWatcherStops) {
    SCOPED_TRACE(stop.what);
    GameDir dir;
    CallerVisit visit(dir);
    Watcher w(dir, WatcherWithShell(ShellWithJobs(dir, false)));
    ASSERT_TRUE(w.terminal.Shows(24, 1, "3 (19200E) JOHN SMITH"));
    ASSERT_TRUE(w.terminal.Send(kF5Key));
    const pid_t shell = ShellStarted(dir);
    ASSERT_GT(shell, 0);
    const std::vector<pid_t> jobs = Jobs(dir);
    ASSERT_EQ(jobs.size(), 3u);
    ExpectDetachedInOrder(w, stop);
    EXPECT_TRUE(ProcessGone(shell));
    for (pid_t job : jobs) EXPECT_TRUE(ProcessGone(job)) << "job " << job;
    // The visit learns the watcher went, and comes back from the shell.
    EXPECT_TRUE(visit.caller.WaitFor([](const bourse::platform::ScreenModel& s) {
      return ScreenHolds(s, "I'm back. Thanks for waiting!");
    })) << visit.caller.Dump();
    ExpectTheVisitGoesOn(dir, visit);
  }
}

}  // namespace
