// The character set of the sysop's terminal as the real program meets it: with
// no locale at all (a board's service, a cron job, a fresh minimal system) the
// title's CP437 art reaches the terminal as UTF-8, as with C.UTF-8, and
// BOURSE_SYSOP_CP437=1 sends the CP437 bytes as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/pty_door.h"

namespace {

using namespace bourse::e2e;

const std::string kFullBlockUtf8 = "\xE2\x96\x88";  // CP437 0xDB
constexpr char kFullBlockCp437 = '\xDB';

// The bytes of the title screen that a visit with these settings draws.
std::string TitleBytes(const std::vector<std::string>& env) {
  GameDir dir;
  SysopTerminal t;
  Door visit(dir, {.args = {"LOCAL"}, .env = env, .controllingTerminal = t.slave()});
  EXPECT_TRUE(t.WaitForText(23, "Press <ENTER> to Continue")) << t.Dump();
  const std::string drawn = t.received();
  EXPECT_TRUE(t.Send(kF8));
  EXPECT_EQ(t.WaitForExit(visit), 0);
  return drawn;
}

TEST(SysopCharset, TheTitlesArtIsUtf8WithoutALocaleAndCp437WhenAskedFor) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    bool utf8;
  };
  const std::vector<Case> cases = {
      {"no locale", {"TERM=xterm", "BOURSE_SEED=1"}, true},
      {"C.UTF-8", {"LANG=C.UTF-8", "TERM=xterm", "BOURSE_SEED=1"}, true},
      {"CP437 asked for", {"BOURSE_SYSOP_CP437=1", "TERM=xterm", "BOURSE_SEED=1"}, false},
      {"C", {"LANG=C", "TERM=xterm", "BOURSE_SEED=1"}, false},
  };
  for (const Case& c : cases) {
    const std::string drawn = TitleBytes(c.env);
    EXPECT_EQ(drawn.find(kFullBlockUtf8) != std::string::npos, c.utf8) << c.name;
    EXPECT_EQ(drawn.find(kFullBlockCp437) != std::string::npos, !c.utf8) << c.name;
  }
}

}  // namespace
