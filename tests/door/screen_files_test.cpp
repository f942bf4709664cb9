#include "door/screen_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_visit.h"
#include "tests/support/working_dir.h"

namespace bourse::door {
namespace {

using testing::TestVisit;

TEST(IsAnimatedScreen, CursorMovesAndScrollsWithoutParametersInEitherCase) {
  struct Case {
    std::vector<std::string> lines;
    bool animated;
  };
  const Case cases[] = {
      {{"plain", "\x1b[1;33mcolour\x1b[0m"}, false},
      {{"up \x1b[A"}, true},
      {{"x", "down\x1b[b"}, true},
      {{"\x1b[C"}, true},
      {{"left \x1b[d"}, true},
      {{"scroll \x1b[S"}, true},
      {{"\x1b[2A two rows up"}, false},  // a count makes no animation
      {{"no bracket \x1b"
        "A"},
       false},
      {{"cut at the end \x1b["}, false},
      {{"\x1b[0m\x1b[H\x1b[u"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    EXPECT_EQ(IsAnimatedScreen(c.lines), c.animated);
  }
}

// An animated screen goes to both screens as one block: its lines joined,
// then a NUL for the caller and a line end for the sysop.
TEST(ShowFile, SendsAnAnimatedScreenAsOneBlock) {
  testing::WorkingDirectory dir("bourse-screen-files");
  std::ofstream("anim.dat", std::ios::binary) << "first\r\n\x1b[Asecond\r\nthird\r\n";
  TestVisit t({.remote = true});
  t.link().TakeSent();
  ShowFile(t.v(), "anim.dat");
  const std::string sent = t.link().TakeSent();
  const std::string block = std::string("first\x1b[Asecond") + "third" + std::string(1, '\0');
  ASSERT_GE(sent.size(), block.size());
  EXPECT_EQ(sent.substr(sent.size() - block.size()), block);
  EXPECT_EQ(t.Row(1), "firstsecondthird");
  EXPECT_EQ(t.v().model().CursorRow(), 2);
  EXPECT_EQ(t.v().model().CursorCol(), 1);
}

}  // namespace
}  // namespace bourse::door
