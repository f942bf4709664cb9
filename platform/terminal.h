// The sysop's real terminal: the raw-mode owner that puts the terminal back
// on every way out, and the renderer that draws a ScreenModel onto it.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

#include "platform/screen_model.h"

namespace bourse::platform {

// Puts a terminal into raw mode (and the alternate screen) for its lifetime.
// Restores the saved termios and the main screen on destruction, at exit and
// on fatal signals. Move-only.
class RawTerminal {
 public:
  static std::optional<RawTerminal> Open(int fd);  // nullopt when fd is no terminal
  RawTerminal(RawTerminal&& other) noexcept;
  RawTerminal& operator=(RawTerminal&&) = delete;
  RawTerminal(const RawTerminal&) = delete;
  ~RawTerminal();

  int fd() const { return fd_; }
  // Back to the saved mode while another program (the sysop's shell) runs, and raw again after.
  void Suspend();
  void Resume();

 private:
  RawTerminal(int fd, const termios& saved);
  int fd_ = -1;
  termios saved_{};
};

// Draws a ScreenModel onto a terminal: SGR colours, CP437 shown as Unicode when
// utf8 is set, and only the cells that changed since the last Draw.
class Renderer {
 public:
  Renderer(int fd, bool utf8);
  void Draw(const ScreenModel& model);
  // Forgets what the terminal shows, so the next Draw repaints everything.
  void Invalidate();

 private:
  int fd_;
  bool utf8_;
  bool valid_ = false;
  ScreenModel::Cells shown_{};
  int shownRow_ = 0, shownCol_ = 0;
  bool shownVisible_ = true;
  uint64_t drawnGeneration_ = ~0ull;
};

// True when the locale's character set is UTF-8.
bool LocaleIsUtf8();

}  // namespace bourse::platform
