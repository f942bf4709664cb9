/*
 * Runs argument lists through ParseDoorCommand and compares the five fields of the DoorCommand it
 * returns with a table of expected commands. A field that a row leaves out keeps its default, so a
 * word sorted into the wrong field fails the comparison too.
 */
#include "door/door_command.h"

#include <gtest/gtest.h>

namespace bourse::door {
namespace {

TEST(ParseDoorCommand, TheFormsABoardsEntryUses) {
  struct Case {
    std::vector<std::string> args;
    DoorCommand want;
  };
  // A leading slash does not settle what a word is: /4 goes to irqWord, while
  // /sbbs/node3/temp/door32.sys is a drop file. Of the words left over only the first is kept, so
  // -N 3 gives -N.
  const Case cases[] = {
      {{"LOCAL"}, {.local = true}},
      {{"local"}, {.local = true}},
      {{}, {}},
      {{"bourse.cfg"}, {.configFile = "bourse.cfg"}},
      {{"bourse.cfg", "/4"}, {.configFile = "bourse.cfg", .irqWord = "/4"}},
      {{"bourse.cfg", "/%irq%"}, {.configFile = "bourse.cfg", .irqWord = "/%irq%"}},
      // One entry for every node: the board names the node's drop file.
      {{"/bbs/doors/bourse/bourse.cfg", "/sbbs/node3/temp/door32.sys"},
       {.configFile = "/bbs/doors/bourse/bourse.cfg", .dropFile = "/sbbs/node3/temp/door32.sys"}},
      {{"bourse.cfg", "/home/bbs/My Board/drop/node1/door32.sys", "/3"},
       {.configFile = "bourse.cfg",
        .dropFile = "/home/bbs/My Board/drop/node1/door32.sys",
        .irqWord = "/3"}},
      // A game directory under /usr/local is no local visit.
      {{"/usr/local/games/bourse/bourse.cfg"},
       {.configFile = "/usr/local/games/bourse/bourse.cfg"}},
      {{"bourse.cfg", "door.sys", "-N", "3"},
       {.configFile = "bourse.cfg", .dropFile = "door.sys", .extraWord = "-N"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    // The brackets show where each argument ends, which matters for a path with blanks.
    SCOPED_TRACE(shown);
    const DoorCommand got = ParseDoorCommand(c.args);
    EXPECT_EQ(got.local, c.want.local);
    EXPECT_EQ(got.configFile, c.want.configFile);
    EXPECT_EQ(got.dropFile, c.want.dropFile);
    EXPECT_EQ(got.irqWord, c.want.irqWord);
    EXPECT_EQ(got.extraWord, c.want.extraWord);
  }
}

}  // namespace
}  // namespace bourse::door
