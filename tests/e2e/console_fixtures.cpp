// The node console tests' visit, watcher and WHO.
#include "tests/e2e/console_fixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/os.h"

namespace bourse::e2e {

// Sets up the processes the console tests observe: a caller's visit brought to the title prompt, a
// watcher on its own terminal, and a WHO run whose output is captured through a pipe. The visit's
// constructor returns only after the probe exchange and the wait for the prompt, so a test can
// start a Watcher or call Who straight after it.
CallerVisit::CallerVisit(GameDir& d, int user) : dir(d) {
  dir.UseDoorSys();
  std::vector<std::string> env = SysopEnvironment("7");
  env.push_back("BOURSE_COM1=stdio");
  // The caller's terminal is the user's, as a login makes it.
  if (user >= 0) {
    // A group of -1 leaves the terminal's group as it is; only the owner changes.
    EXPECT_EQ(fchown(caller.slave(), static_cast<uid_t>(user), static_cast<gid_t>(-1)), 0);
  }
  door.emplace(dir, DoorStart{.env = env, .controllingTerminal = caller.slave(), .user = user});
  EXPECT_TRUE(caller.WaitFor([&](const platform::ScreenModel&) {
    return caller.received().find(kProbe) != std::string::npos;
  }));
  EXPECT_TRUE(caller.Send(kProbeAnswer));
  EXPECT_TRUE(caller.Shows(23, 27, "Press <ENTER> to Continue"));
}

namespace {

std::vector<std::string> Words(std::vector<std::string> words,
                               const std::vector<std::string>& extra) {
  words.insert(words.end(), extra.begin(), extra.end());
  return words;
}

}  // namespace

// `terminal` is declared before `door`, so its slave is open by the time the door starts on it.
Watcher::Watcher(const GameDir& dir, const std::vector<std::string>& env,
                 const std::vector<std::string>& extra, const std::string& where)
    : door(dir, {.args = Words({"WATCH", "3"}, extra),
                 .env = env,
                 .controllingTerminal = terminal.slave(),
                 .workingDirectory = where}) {}

WhoSaid RunWho(const GameDir& dir, const std::vector<std::string>& extra, const std::string& where,
               int user) {
  int out[2];
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  Door who(dir,
           {.args = Words({"WHO"}, extra), .out = out[1], .workingDirectory = where, .user = user});
  // While this process holds a write end, the read below would never reach end of file.
  close(out[1]);
  WhoSaid said;
  // Reading comes before waiting, since a child blocked on a full pipe could not exit.
  said.text = ReadToEnd(out[0]);
  close(out[0]);
  said.exitCode = who.WaitForExit(kScreenWait);
  return said;
}

std::string Who(const GameDir& dir) {
  const WhoSaid said = RunWho(dir);
  EXPECT_EQ(said.exitCode, 0) << said.text;
  return said.text;
}

std::string Me() {
  return platform::UserNameOf(geteuid());
}

}  // namespace bourse::e2e
