/*
 * These tests run the renderer and the raw-mode owner against a real pseudo-terminal. The code
 * under test holds the slave side, and each test reads from the master the bytes a screen would
 * get. The renderer tests change a ScreenModel, draw it and compare those bytes, or feed them into
 * a second model. The raw-mode tests record the slave's mode first and compare it after a suspend,
 * a move, a normal end or the death of a child process. The last test needs no terminal: it sets
 * environment variables and puts them back.
 */
#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/local_screen.h"
#include "tests/support/pty_pair.h"

namespace bourse::platform {
namespace {

// Compares the four flag words and VMIN. The other control characters and the line speeds are left
// out, so a difference in those goes unnoticed here.
bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN];
}

TEST(Renderer, DrawsOnlyWhatChanged) {
  ::bourse::testing::PtyPair pty = ::bourse::testing::OpenPtyPair();
  // The pty echoes nothing back and adds no CR: the bytes arrive as written.
  termios t = pty.SlaveMode();
  cfmakeraw(&t);
  tcsetattr(pty.slave.get(), TCSANOW, &t);
  Renderer r(pty.slave.get(), true);
  ScreenModel m;
  m.Write("\x1b[1;33;44mHi");
  r.Draw(m);
  const std::string first = pty.Received(std::chrono::milliseconds(100));
  // The first draw has nothing to compare with and sends the whole picture: 25 rows of 80 cells
  // are 2000 characters, and the escape sequences push the total above that.
  EXPECT_GT(first.size(), 2000u);
  // Bold with colour 33 comes out as the bright colour 93, and the leading 0 clears whatever
  // attributes the terminal had before.
  EXPECT_NE(first.find("\x1b[0;93;44mHi"), std::string::npos);

  r.Draw(m);
  EXPECT_EQ(pty.Received(std::chrono::milliseconds(100)), "");
  m.MoveCursor(1, 3);  // a change that leaves the picture as it is
  r.Draw(m);
  EXPECT_EQ(pty.Received(std::chrono::milliseconds(100)), "");

  // Z keeps the colours set by the very first Write, as the model holds its current attribute
  // between calls. One changed cell costs one cursor move, one colour sequence and one character,
  // with the cursor hidden meanwhile.
  m.Write("\x1b[3;5HZ");
  r.Draw(m);
  EXPECT_EQ(pty.Received(std::chrono::milliseconds(100)),
            "\x1b[?25l\x1b[3;5H\x1b[0;93;44mZ\x1b[?25h");

  // The byte C9 is a box corner in CP437 and leaves as U+2554, because this renderer was built
  // with true. The model's cursor is now hidden, so the expected output ends without the sequence
  // that shows it again. The bell is taken out of the model and rung after the drawing.
  m.Write("\x1b[0;31;40m\x1b[5;1H\xc9\x1b[?25l\a");
  r.Draw(m, m.TakeBells());
  EXPECT_EQ(pty.Received(std::chrono::milliseconds(100)),
            "\x1b[?25l\x1b[5;1H\x1b[0;31;40m\u2554\a");

  // The model has not changed since the last draw, so a full-sized output can come only from the
  // renderer having forgotten what it sent.
  r.Invalidate();
  r.Draw(m);
  EXPECT_GT(pty.Received(std::chrono::milliseconds(100)).size(), 2000u);
}

TEST(Renderer, WhatItDrawsReadsBackAsTheSameScreen) {
  ::bourse::testing::PtyPair pty = ::bourse::testing::OpenPtyPair();
  termios t = pty.SlaveMode();
  cfmakeraw(&t);
  tcsetattr(pty.slave.get(), TCSANOW, &t);
  LocalScreen screen;
  // Built with false, unlike in the test above, because the output goes back into
  // ScreenModel::Write, which takes one byte per character.
  screen.AttachRenderer(std::make_unique<Renderer>(pty.slave.get(), false));
  ScreenModel shown;
  auto& m = screen.model();
  m.Write("\x1b[0;30;47m");
  // Fills the bottom row up to its last cell, with the column's last digit as its character:
  // column 79 holds 9 and column 80 holds 0. If drawing that corner made the receiving screen
  // scroll, the rows would no longer match.
  for (int c = 1; c <= 80; ++c) m.Put(25, c, Cell{static_cast<uint8_t>('0' + c % 10), 0x70});
  // The 16 characters start at column 75, so the first six fill columns 75 to 80 and "at the end"
  // continues on row 11.
  m.Write("\x1b[5;31;42m\x1b[10;75Hwraps at the end\x1b[1;37;40m\x1b[H\xb1\xb2 top");
  // The shown model is kept across the steps. Step 0 checks the full picture, while steps 1 and 2
  // check that the changes made at the end of the previous step, sent as differences, lead to the
  // same screen.
  for (int step = 0; step < 3; ++step) {
    screen.Present();
    shown.Write(pty.Received(std::chrono::milliseconds(100)));
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(shown.At(row, col), m.At(row, col)) << step << " " << row << "," << col;
      }
    }
    EXPECT_EQ(shown.CursorRow(), m.CursorRow());
    EXPECT_EQ(shown.CursorCol(), m.CursorCol());
    m.Write("\x1b[12;1H\x1b[0;36;40m\x1b[Knext " + std::to_string(step));
  }
}

TEST(RawTerminal, RawWhileOpenAndRestoredAfter) {
  ::bourse::testing::PtyPair pty = ::bourse::testing::OpenPtyPair();
  const termios before = pty.SlaveMode();
  {
    auto raw = RawTerminal::Open(pty.slave.get());
    ASSERT_TRUE(raw.has_value());
    EXPECT_FALSE(RawTerminal::Open(pty.slave.get()).has_value());  // one at a time
    termios now = pty.SlaveMode();
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(now.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(now.c_oflag & OPOST, 0u);

    raw->Suspend();
    EXPECT_TRUE(SameMode(pty.SlaveMode(), before));
    raw->Resume();
    EXPECT_FALSE(SameMode(pty.SlaveMode(), before));

    // From here the restoring duty lies with the new object, so the mode must stay raw until the
    // block ends and its destructor runs.
    RawTerminal moved(std::move(*raw));
    raw.reset();  // the moved-from owner restores nothing
    EXPECT_FALSE(SameMode(pty.SlaveMode(), before));
  }
  EXPECT_TRUE(SameMode(pty.SlaveMode(), before));
  const std::string out = pty.Received(std::chrono::milliseconds(100));
  // The switch to the alternate screen must be the very first output. The leaving sequence is
  // searched from the back, with the cursor shown just before it.
  EXPECT_EQ(out.find("\x1b[?1049h"), 0u);
  EXPECT_NE(out.rfind("\x1b[?25h\x1b[?1049l"), std::string::npos);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(RawTerminal::Open(fds[1]).has_value());  // no terminal
  close(fds[0]);
  close(fds[1]);
}

// A child process opens the terminal raw and dies or exits without its
// destructor running; the terminal must be back as it was.
TEST(RawTerminal, RestoredWhenTheProgramDiesOrExits) {
  // Lambdas without captures convert to the plain function pointer. The exit case runs exit
  // handlers but does not unwind the stack, so the child's local owner is not destroyed there
  // either.
  struct Case {
    const char* name;
    void (*end)();
    int signal;  // 0: exits normally
  } cases[] = {
      {"SIGTERM", [] { raise(SIGTERM); }, SIGTERM},
      {"SIGINT", [] { raise(SIGINT); }, SIGINT},
      {"abort", [] { abort(); }, SIGABRT},
      {"exit", [] { exit(3); }, 0},
  };
  for (const auto& c : cases) {
    ::bourse::testing::PtyPair pty = ::bourse::testing::OpenPtyPair();
    const termios before = pty.SlaveMode();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto raw = RawTerminal::Open(pty.slave.get());
      // The codes 99, 98 and 97 tell failures apart: not opened, not raw, and an ending that
      // returned. _exit skips the exit handlers, so the copy of the test program in the child does
      // no clean-up of its own.
      if (!raw) _exit(99);
      termios now{};
      tcgetattr(pty.slave.get(), &now);
      if (now.c_lflag & ICANON) _exit(98);
      c.end();
      _exit(97);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Restoring the terminal must not hide how the program ended: the parent still has to see
    // death by the same signal, or the exit code 3.
    if (c.signal) {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " " << status;
      EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << c.name;
      EXPECT_EQ(WEXITSTATUS(status), 3) << c.name;
    }
    // The parent kept both ends open across the fork, so the mode the child left behind can still
    // be read.
    EXPECT_TRUE(SameMode(pty.SlaveMode(), before)) << c.name;
    EXPECT_NE(pty.Received(std::chrono::milliseconds(100)).find("\x1b[?1049l"), std::string::npos)
        << c.name;
  }
}

// The terminal's character set from the settings alone: the locale's when one
// is set, UTF-8 when none is, CP437 whenever BOURSE_SYSOP_CP437=1.
TEST(TerminalIsUtf8, ReadsTheSettingsAndLeavesTheProgramsLocale) {
  const std::vector<std::string> names = {"LC_ALL", "LC_CTYPE", "LANG", "BOURSE_SYSOP_CP437"};
  std::vector<std::optional<std::string>> saved;
  for (const std::string& n : names) {
    const char* v = std::getenv(n.c_str());
    saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
  }
  // Copied into a string because a later setlocale call may overwrite the text the returned
  // pointer refers to.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  struct Case {
    std::vector<std::pair<std::string, std::string>> set;
    bool utf8;
  };
  // Rows with two settings show which one wins: LC_CTYPE with C.UTF-8 beats LANG with C, and
  // BOURSE_SYSOP_CP437 at 1 beats a UTF-8 LC_ALL, while 0 changes nothing.
  const std::vector<Case> cases = {
      {{}, true},  // no locale at all: a board's service, a cron job
      {{{"LC_ALL", "C.UTF-8"}}, true},
      {{{"LC_ALL", "C"}}, false},
      {{{"LANG", "C"}}, false},
      {{{"LANG", "C"}, {"LC_CTYPE", "C.UTF-8"}}, true},
      {{{"LANG", ""}, {"LC_ALL", ""}}, true},    // empty is unset
      {{{"LC_ALL", "xx_NOWHERE.UTF-8"}}, true},  // not installed: judged by its name
      {{{"LC_ALL", "xx_NOWHERE.ISO-8859-1"}}, false},
      {{{"BOURSE_SYSOP_CP437", "1"}}, false},
      {{{"BOURSE_SYSOP_CP437", "1"}, {"LC_ALL", "C.UTF-8"}}, false},
      {{{"BOURSE_SYSOP_CP437", "0"}}, true},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Clears all four names before each case, so neither the previous case nor the environment of
    // the test run leaks in.
    for (const std::string& n : names) unsetenv(n.c_str());
    for (const auto& [name, value] : c.set) {
      setenv(name.c_str(), value.c_str(), 1);
      shown += name + "=" + value + " ";
    }
    EXPECT_EQ(TerminalIsUtf8(), c.utf8) << shown;
  }
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
  for (size_t i = 0; i < names.size(); ++i) {
    // An absent value means the variable was unset, which is kept apart from one set to an empty
    // text.
    if (saved[i]) {
      setenv(names[i].c_str(), saved[i]->c_str(), 1);
    } else {
      unsetenv(names[i].c_str());
    }
  }
}

}  // namespace
}  // namespace bourse::platform
