// The console's command words: which command texts are WHO and WATCH, and a
// WATCH without a usable node number answered with the usage.
#include "door/console_commands.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bourse::door {
namespace {

TEST(ConsoleCommands, WhoAndWatchWithWhatFollowsItAreTheConsolesWords) {
  const struct {
    const char* command;
    bool console;
  } cases[] = {{"WHO", true},      {"WATCH", true}, {"WATCH 3", true}, {"WATCH X", true},
               {"WATCHER", false}, {"WHOM", false}, {"WHO 3", false},  {"MAINT", false},
               {"", false},        {"LOCAL", false}};
  for (const auto& c : cases) EXPECT_EQ(IsConsoleCommand(c.command), c.console) << c.command;
}

TEST(ConsoleCommands, WatchWithoutANodeNumberShowsTheUsageAndEndsWithTwo) {
  for (const char* command :
       {"WATCH", "WATCH X", "WATCH 3X", "WATCH -1", "WATCH 32768", "WATCH 3 4"}) {
    std::ostringstream out;
    EXPECT_EQ(RunConsoleCommand(command, out), 2) << command;
    EXPECT_EQ(out.str(),
              "Usage: bourse WATCH N   (N: the node number of a visit in play, 0 to "
              "32767)\n")
        << command;
  }
}

}  // namespace
}  // namespace bourse::door
