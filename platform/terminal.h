// The sysop's real terminal: the raw-mode owner that puts the terminal back
// on every way out, the renderer that draws a ScreenModel onto it, and plain
// lines written once the program has given it back.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/fd.h"
#include "platform/screen_model.h"

namespace bourse::platform {

// Puts a terminal into raw mode (and the alternate screen) for its lifetime.
// Restores the saved termios and the main screen on destruction, at exit and
// on fatal signals. Move-only; one at a time (Open gives nullopt while another
// is open).
//
// The program reads and writes the terminal through io(): the same terminal
// opened anew, non-blocking, so that a terminal whose reader stops (a stalled
// ssh session) never blocks the program, while the descriptor it was given
// (fd(), shared with the board or the shell that started it) keeps its own
// blocking mode for a child program run on it. Where the terminal cannot be
// opened anew, io() is fd() itself.
class RawTerminal {
 public:
  static std::optional<RawTerminal> Open(int fd);  // nullopt when fd is no terminal
  RawTerminal(RawTerminal&& other) noexcept;
  RawTerminal& operator=(RawTerminal&&) = delete;
  RawTerminal(const RawTerminal&) = delete;
  ~RawTerminal();

  int fd() const { return fd_; }
  int io() const { return io_.valid() ? io_.get() : fd_; }
  // Back to the saved mode while another program (the sysop's shell) runs, and raw again after.
  void Suspend();
  void Resume();
  // The saved mode and the main screen back for good; io() stays open for
  // what is left on the normal screen until the owner goes.
  void GiveBack();

 private:
  RawTerminal(int fd, UniqueFd io, const termios& saved);
  int fd_ = -1;
  UniqueFd io_;
  termios saved_{};
  // The signal actions in place before ours (SIGTERM, SIGINT, SIGQUIT, SIGABRT, SIGSEGV).
  std::array<struct sigaction, 5> oldActions_{};
};

// Draws a ScreenModel onto a terminal: SGR colours, CP437 shown as Unicode when
// utf8 is set, and only the cells that changed since the last Draw.
class Renderer {
 public:
  Renderer(int fd, bool utf8);
  // Draws what changed, then rings the bell for bells (at most a few times).
  // A terminal that takes no byte for five seconds (or fails) has gone: the
  // renderer draws no more.
  void Draw(const ScreenModel& model, int bells = 0);
  bool Gone() const { return gone_; }
  // The bytes that Draw would write, taken as written (fd is not used).
  std::string Render(const ScreenModel& model, int bells = 0);
  // Forgets what the terminal shows, so the next Draw repaints everything.
  void Invalidate();

 private:
  void AppendChangedCells(const ScreenModel& model, bool all, std::string& out);
  void AppendGlyph(std::string& out, uint8_t ch) const;
  int fd_;
  bool utf8_;
  bool valid_ = false;
  bool gone_ = false;
  ScreenModel::Cells shown_{};
  int shownRow_ = 0, shownCol_ = 0;  // the terminal's cursor (0: not known)
  int shownAttr_ = -1;               // the terminal's attribute (-1: not known)
  bool shownVisible_ = true;
  uint64_t drawnGeneration_ = ~0ull;
};

// True when the user's terminal takes UTF-8, false when it takes CP437 as it
// is. BOURSE_SYSOP_CP437=1 says CP437; otherwise the locale's character set
// tells, and with no locale set (LC_ALL, LC_CTYPE and LANG all unset, as for
// a board's service or a cron job) it is UTF-8, as Linux consoles and
// terminal emulators are.
bool TerminalIsUtf8();

// Writes lines of CP437 text on a terminal in its normal mode, each ended by
// CR LF: the letters above 127 as UTF-8 when utf8 is set, control bytes as
// '?'. For what stays readable after the program has given the terminal back.
void WritePlainLines(int fd, const std::vector<std::string>& lines, bool utf8);

}  // namespace bourse::platform
