// The pieces of the node console's end-to-end tests: a remote visit whose
// caller is on a pty that is the door's standard I/O (as Linux boards run
// doors, with no screen of the door's own), `bourse WATCH 3` on a terminal of
// its own, and what `bourse WHO` prints.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/pty_door.h"

namespace bourse::e2e {

// The caller of DOOR.SYS (JOHN SMITH on node 3, 60 minutes) on a pty that
// is the door's standard input, output and controlling terminal, waiting at
// the title screen's prompt; run as the user id `user` when one is named.
class CallerVisit {
 public:
  explicit CallerVisit(GameDir& d, int user = -1);
  GameDir& dir;
  SysopTerminal caller;
  std::optional<Door> door;
};

// `bourse WATCH 3` (and `extra` words) on a terminal of its own, run in
// `where` (empty: the game directory).
class Watcher {
 public:
  explicit Watcher(const GameDir& dir, const std::vector<std::string>& env = SysopEnvironment("7"),
                   const std::vector<std::string>& extra = {}, const std::string& where = {});
  SysopTerminal terminal;
  Door door;
};

// What `bourse WHO` (and `extra` words) prints when run in `where` (empty:
// the game directory) as the user id `user` (-1: the tests' user), and its exit code.
struct WhoSaid {
  std::string text;
  int exitCode = -1;
};
WhoSaid RunWho(const GameDir& dir, const std::vector<std::string>& extra = {},
               const std::string& where = {}, int user = -1);
// What `bourse WHO` prints in the game directory, where it ends with 0.
std::string Who(const GameDir& dir);

// The login name of the user the tests run as.
std::string Me();

}  // namespace bourse::e2e
