// The console's command words: which command lines are WHO and WATCH, and
// words they do not take answered with the usage.
#include "door/console_commands.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bourse::door {
namespace {

using Words = std::vector<std::string>;

// The first argument alone decides, matched as a whole word in any case: WATCHER and WHOM fail
// though they begin with a command, and WHO in second place does not count. One argument may hold
// the whole line, even with a leading blank. " WATCH X" counts although X is no node number, so
// that it can be answered with the usage.
TEST(ConsoleCommands, WhoAndWatchInAnyCaseWithWhatFollowsThemAreTheConsolesWords) {
  const struct {
    Words args;
    bool console;
  } cases[] = {{{"WHO"}, true},
               {{"who", "/bbs/game"}, true},
               {{"WATCH"}, true},
               {{"Watch", "3"}, true},
               {{"WATCH 3"}, true},
               {{" WATCH X"}, true},
               {{"WATCHER"}, false},
               {{"WHOM"}, false},
               {{"MAINT"}, false},
               {{}, false},
               {{""}, false},
               {{"LOCAL"}, false},
               {{"node3.cfg", "WHO"}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsConsoleCommand(c.args), c.console) << ::testing::PrintToString(c.args);
  }
}

TEST(ConsoleCommands, WordsTheyDoNotTakeShowTheUsageAndEndWithTwo) {
  const std::string watchUsage =
      "Usage: bourse WATCH N [DIR]   (N: the node number of a visit in play, 0 to 32767; DIR: "
      "the game directory, the current folder when left out)\n";
  const std::string whoUsage =
      "Usage: bourse WHO [DIR]   (DIR: the game directory; the current folder when left out)\n";
  // 32768 is one past the largest node number, and "WATCH -1" is split into words before its
  // number is checked. The node must come before the directory.
  const struct {
    Words args;
    // Refers to one of the two strings above, so both must be declared before the cases.
    const std::string& usage;
  } cases[] = {{{"WATCH"}, watchUsage},
               {{"WATCH", "X"}, watchUsage},
               {{"WATCH", "3X"}, watchUsage},
               {{"WATCH -1"}, watchUsage},
               {{"WATCH", "32768"}, watchUsage},
               {{"WATCH", "3", "/a", "/b"}, watchUsage},
               {{"WATCH", "/bbs/game", "3"}, watchUsage},
               {{"WHO", "/a", "/b"}, whoUsage}};
  for (const auto& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(RunConsoleCommand(c.args, "sysop.cfg", out), 2) << ::testing::PrintToString(c.args);
    // The whole output is compared, so nothing may be printed besides the usage.
    EXPECT_EQ(out.str(), c.usage) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace bourse::door
