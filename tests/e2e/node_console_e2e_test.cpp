// A node's console from another terminal, with the real program on both
// ends: a remote visit whose caller is on a pty that is the door's standard
// I/O (as Linux boards run doors, with no screen of the door's own), and
// `bourse WATCH 3` and `bourse WHO` run beside it in the game folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include "platform/input_file.h"
#include "platform/line_reader.h"
#include "platform/os.h"
#include "tests/e2e/console_fixtures.h"
#include "tests/e2e/pty_door.h"
#include "tests/e2e/status_figures.h"

namespace {

using namespace bourse::e2e;
using bourse::platform::ScreenModel;

const std::string kF5 = "\x1b[15~";
const std::string kF10 = "\x1b[21~";
const std::string kEscape = "\x1b";
const std::string kDetach = "\x1d";

TEST(NodeConsole, AWatcherSeesTheVisitAddsTimeChatsAndDetachesWhileTheCallerPlaysOn) {
  GameDir dir;
  CallerVisit visit(dir);
  SysopTerminal& caller = visit.caller;
  EXPECT_NE(Who(visit.dir).find("   3  JOHN SMITH                   60  "), std::string::npos)
      << Who(visit.dir);

  Watcher w(visit.dir);
  SysopTerminal& watcher = w.terminal;
  ASSERT_TRUE(watcher.Shows(24, 1, "3 (19200E) JOHN SMITH"));
  ASSERT_TRUE(watcher.Shows(23, 27, "Press <ENTER> to Continue"));
  EXPECT_TRUE(watcher.Shows(25, 60, "HOME=Help"));
  // The title screen as the caller sees it, row for row.
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(watcher.Row(row), caller.Row(row)) << "row " << row << "\n" << watcher.Dump();
  }
  const std::string whoWatched = Who(visit.dir);
  EXPECT_NE(whoWatched.find("by " + Me()), std::string::npos) << whoWatched;

  const int minutes = AddTenMinutes(watcher);
  EXPECT_GE(minutes, 69);

  // A chat from the watcher's keyboard: both sides type into it.
  ASSERT_TRUE(watcher.Send(kF10));
  ASSERT_TRUE(caller.Shows(1, 1, "Sysop CHAT active at"));
  ASSERT_TRUE(watcher.Send("hello caller\r"));
  EXPECT_TRUE(caller.WaitFor([](const ScreenModel& s) { return ScreenHolds(s, "hello caller"); }))
      << caller.Dump();
  ASSERT_TRUE(caller.Send("hi sysop\r"));
  EXPECT_TRUE(watcher.WaitFor([](const ScreenModel& s) { return ScreenHolds(s, "hi sysop"); }))
      << watcher.Dump();
  ASSERT_TRUE(watcher.Send(kEscape));  // a lone Escape from the watcher ends the chat
  ASSERT_TRUE(caller.WaitFor([](const ScreenModel& s) {
    return ScreenHolds(s, "Sysop CHAT ended at");
  })) << caller.Dump();
  ASSERT_TRUE(caller.Send("\r"));
  ASSERT_TRUE(caller.Shows(23, 27, "Press <ENTER> to Continue"));

  ASSERT_TRUE(watcher.Send(kDetach));
  EXPECT_EQ(watcher.WaitForExit(w.door), 0);
  // Said on the terminal's own screen, after the watcher's is put away.
  EXPECT_NE(watcher.received().find("Detached from node 3; the visit goes on.\r\n"),
            std::string::npos);
  EXPECT_NE(Who(visit.dir).find("  no"), std::string::npos);

  // The caller plays on, then hangs up: the drop file gets the added time.
  ASSERT_TRUE(caller.Send("\r"));
  ASSERT_TRUE(caller.Shows(21, 0, "Quit"));
  caller.HangUp();
  EXPECT_EQ(visit.door->WaitForExit(kScreenWait), 0);
  const std::vector<std::string> written =
      bourse::platform::SplitLines(ReadFile(visit.dir.path() / "DOOR.SYS"));
  ASSERT_GE(written.size(), 19u) << ReadFile(visit.dir.path() / "DOOR.SYS");
  // The figure shown last, give or take the minute the clock may have turned.
  EXPECT_NEAR(std::stoi(written[18]), minutes, 1) << ReadFile(visit.dir.path() / "DOOR.SYS");
  EXPECT_EQ(Who(visit.dir), "No node is in play.\n");
  EXPECT_FALSE(fs::exists(visit.dir.path() / "nodes/3.sock"));
  EXPECT_FALSE(fs::exists(visit.dir.path() / "LINTEL.ERR"))
      << ReadFile(visit.dir.path() / "LINTEL.ERR");
}

TEST(NodeConsole, OneWatcherAtATimeAndOneKilledOrClosedCostsTheVisitNothing) {
  GameDir dir;
  CallerVisit visit(dir);
  struct stat st {};
  ASSERT_EQ(lstat((visit.dir.path() / "nodes").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(lstat((visit.dir.path() / "nodes/3.sock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  std::optional<Watcher> first(std::in_place, visit.dir);
  ASSERT_TRUE(first->terminal.Shows(24, 1, "3 (19200E) JOHN SMITH"));
  Watcher second(visit.dir);
  EXPECT_EQ(second.terminal.WaitForExit(second.door), 1);
  EXPECT_NE(second.terminal.received().find("Node 3 is watched by " + Me() + " on /dev/"),
            std::string::npos)
      << second.terminal.received();

  // The first watcher dies with its socket half read: the door drops it and
  // sleeps as before, however long it waits.
  first->door.Signal(SIGKILL);
  EXPECT_EQ(first->door.WaitForExit(kScreenWait), 128 + SIGKILL);
  first.reset();
  const auto before = visit.door->CpuTime();
  usleep(2'000'000);
  EXPECT_LT((visit.door->CpuTime() - before).count(), 200) << "ms of CPU in two idle seconds";
  EXPECT_NE(Who(visit.dir).find("  no"), std::string::npos);

  // The visit goes on, and the next watcher takes the place.
  Watcher third(visit.dir);
  ASSERT_TRUE(third.terminal.Shows(24, 1, "3 (19200E) JOHN SMITH"));
  ASSERT_TRUE(visit.caller.Send("\r"));
  EXPECT_TRUE(third.terminal.Shows(21, 0, "Quit"));
  // Closing the watcher's terminal detaches it too.
  third.terminal.HangUp();
  EXPECT_NE(third.door.WaitForExit(kScreenWait), -1);
  EXPECT_NE(Who(visit.dir).find("  no"), std::string::npos);
}

TEST(NodeConsole, TheShellKeyOfAWatcherRunsTheShellInTheWatchersTerminal) {
  GameDir dir;
  CallerVisit visit(dir);
  // The watcher's shell tells where it ran, ends a pipe early (a shell that
  // inherited SIGPIPE ignored hears "Broken pipe" from yes) and ends at once.
  const fs::path shell = dir.path() / "shell.sh";
  WriteFile(shell, "#!/bin/sh\ntty > \"" + (dir.path() / "shell-ran").string() + "\"\nyes 2> \"" +
                       (dir.path() / "yes-said").string() + "\" | head -1 > /dev/null\n");
  fs::permissions(shell, fs::perms::owner_all);
  std::vector<std::string> env = SysopEnvironment("7");
  env.push_back("SHELL=" + shell.string());
  Watcher w(dir, env);
  ASSERT_TRUE(w.terminal.Shows(24, 1, "3 (19200E) JOHN SMITH"));

  ASSERT_TRUE(w.terminal.Send(kF5));
  // The shell ends at once, so "I'm back" may cover the first message before
  // the screen is looked at: the caller's bytes tell that it came first.
  ASSERT_TRUE(visit.caller.WaitFor([](const ScreenModel& s) {
    return ScreenHolds(s, "I'm back. Thanks for waiting!");
  })) << visit.caller.Dump();
  const std::string& sent = visit.caller.received();
  const size_t away = sent.find("Sysop has exited to DOS ...");
  EXPECT_NE(away, std::string::npos);
  EXPECT_LT(away, sent.find("I'm back. Thanks for waiting!"));
  EXPECT_TRUE(ReadFile(dir.path() / "shell-ran").starts_with("/dev/pts/"))
      << "the shell ran on the watcher's terminal";
  EXPECT_EQ(ReadFile(dir.path() / "yes-said"), "");
  EXPECT_TRUE(w.terminal.Shows(23, 0, "Press <ENTER> to Continue"));
  ASSERT_TRUE(w.terminal.Send("\r"));  // the door's prompt after the shell, from the watcher
  EXPECT_TRUE(visit.caller.WaitFor([](const ScreenModel& s) {
    return !ScreenHolds(s, "I'm back") && ScreenHolds(s, "Visits left today");
  })) << "the title screen given back\n"
      << visit.caller.Dump();
  EXPECT_TRUE(w.terminal.Shows(24, 1, "3 (19200E) JOHN SMITH")) << "still watching";
}

TEST(NodeConsole, ASocketLeftByAVisitThatDiedIsNoNodeInPlayAndTheNextVisitTakesItOver) {
  GameDir dir;
  {
    CallerVisit crashed(dir);
    crashed.door->Signal(SIGKILL);
    EXPECT_EQ(crashed.door->WaitForExit(kScreenWait), 128 + SIGKILL);
  }
  ASSERT_TRUE(fs::exists(dir.path() / "nodes/3.sock"));
  EXPECT_EQ(Who(dir), "No node is in play.\n");
  {
    Watcher w(dir);
    EXPECT_EQ(w.terminal.WaitForExit(w.door), 1);
    EXPECT_NE(w.terminal.received().find("No visit is in play on node 3.\r\n"), std::string::npos)
        << w.terminal.received();
  }
  CallerVisit next(dir);
  Watcher w(dir);
  EXPECT_TRUE(w.terminal.Shows(24, 1, "3 (19200E) JOHN SMITH"));
  EXPECT_NE(Who(dir).find("   3  JOHN SMITH"), std::string::npos);
  // The end of the visit ends the watcher, its terminal given back as it was.
  next.caller.HangUp();
  EXPECT_EQ(next.door->WaitForExit(kScreenWait), 0);
  EXPECT_EQ(w.terminal.WaitForExit(w.door), 0);
  EXPECT_NE(w.terminal.received().find("The visit on node 3 has ended.\r\n"), std::string::npos)
      << w.terminal.received();
  const SysopTerminal untouched;
  EXPECT_TRUE(SameTerminalMode(untouched.Mode(), w.terminal.Mode()));
  EXPECT_FALSE(fs::exists(dir.path() / "nodes/3.sock"));
}

}  // namespace

// ---- The nodes' folder and who made it

// The board's user and the game directory's group.
constexpr uid_t kBoardUser = 4242;
constexpr gid_t kBoardGroup = 4243;

// The game directory, its drop file and configuration given to the board's user.
void GiveToTheBoardUser(GameDir& dir) {
  dir.UseDoorSys();
  ASSERT_EQ(chown(dir.path().c_str(), kBoardUser, kBoardGroup), 0);
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    ASSERT_EQ(lchown(e.path().c_str(), kBoardUser, kBoardGroup), 0) << e.path();
  }
}

// Of the board's user and the game directory's group, with `mode`.
void ExpectTheBoardUsers(const fs::path& path, mode_t mode) {
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
  EXPECT_EQ(st.st_uid, kBoardUser) << path;
  EXPECT_EQ(st.st_gid, kBoardGroup) << path;
  EXPECT_EQ(st.st_mode & 07777, mode) << path;
}

void EndTheVisit(CallerVisit& visit) {
  visit.caller.HangUp();
  EXPECT_EQ(visit.door->WaitForExit(kScreenWait), 0);
}

TEST(NodeConsole, AVisitRootRunsLeavesTheFolderAndItsSocketToTheGameDirectorysOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives files away";
  GameDir dir;
  GiveToTheBoardUser(dir);
  const fs::path nodes = dir.path() / "nodes";
  // Made by this visit, and left root's by an earlier one.
  for (bool leftByRoot : {false, true}) {
    SCOPED_TRACE(leftByRoot ? "nodes/ left root's" : "no nodes/ yet");
    if (leftByRoot) {
      fs::remove_all(nodes);
      ASSERT_EQ(mkdir(nodes.c_str(), 0700), 0);
    }
    CallerVisit asRoot(dir);
    ExpectTheBoardUsers(nodes, 0700);
    ExpectTheBoardUsers(nodes / "3.sock", 0600);
    const WhoSaid who = RunWho(dir, {}, {}, kBoardUser);
    EXPECT_EQ(who.exitCode, 0);
    EXPECT_NE(who.text.find("   3  JOHN SMITH"), std::string::npos) << who.text;
    EndTheVisit(asRoot);
  }
  CallerVisit asTheBoardUser(dir, kBoardUser);
  const WhoSaid who = RunWho(dir, {}, {}, kBoardUser);
  EXPECT_NE(who.text.find("   3  JOHN SMITH"), std::string::npos) << who.text;
  EXPECT_EQ(ReadFile(dir.path() / "bourse.log").find("has no console"), std::string::npos);
  EndTheVisit(asTheBoardUser);
}

TEST(NodeConsole, AVisitThatCannotOfferItsConsoleSaysWhyOnceInTheLog) {
  const std::string me = Me();
  const struct {
    const char* what;
    bool needsRoot;
    std::function<void(GameDir&)> apply;
    int user;  // -1: the tests' own
    std::string says;
  } cases[] = {
      {"a symbolic link",
       false,
       [](GameDir& d) { fs::create_directory_symlink(d.path() / "bulletins", d.path() / "nodes"); },
       {},
       "Node 3 has no console: nodes/ is a symbolic link or no folder.\r\n"},
      {"another user's folder", true,
       [](GameDir& d) {
         ASSERT_EQ(mkdir((d.path() / "nodes").c_str(), 0700), 0);
         ASSERT_EQ(chown((d.path() / "nodes").c_str(), 65534, 65534), 0);
       },
       -1,
       "Node 3 has no console: nodes/ belongs to " + bourse::platform::UserNameOf(65534) +
           " with mode 0700, and the door runs as " + me + ": remove it, or give it to " + me +
           ".\r\n"},
      {"root's folder, for a visit of the board's user", true,
       [](GameDir& d) {
         GiveToTheBoardUser(d);
         ASSERT_EQ(mkdir((d.path() / "nodes").c_str(), 0700), 0);
       },
       kBoardUser,
       "Node 3 has no console: nodes/ belongs to root with mode 0700, and the door runs as "
       "4242: remove it, or give it to 4242.\r\n"},
  };
  for (const auto& c : cases) {
    if (c.needsRoot && geteuid() != 0) continue;
    SCOPED_TRACE(c.what);
    GameDir dir;
    c.apply(dir);
    CallerVisit visit(dir, c.user);
    ASSERT_TRUE(visit.caller.Send("\r"));
    ASSERT_TRUE(visit.caller.Shows(21, 0, "Quit")) << "the visit goes on";
    EndTheVisit(visit);
    const std::string log = ReadFile(dir.path() / "bourse.log");
    const size_t said = log.find(c.says);
    EXPECT_NE(said, std::string::npos) << log;
    EXPECT_EQ(log.find("has no console", said + c.says.size()), std::string::npos) << "once\n"
                                                                                   << log;
  }

  // Two lines with one node number: the second visit runs without.
  GameDir dir;
  CallerVisit first(dir);
  CallerVisit second(dir);
  EXPECT_NE(ReadFile(dir.path() / "bourse.log")
                .find("Node 3 has no console: a live visit holds nodes/3.sock (give every line "
                      "its own node number).\r\n"),
            std::string::npos)
      << ReadFile(dir.path() / "bourse.log");
  EndTheVisit(second);
  EndTheVisit(first);
}
