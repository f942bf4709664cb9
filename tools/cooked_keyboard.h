// The keyboard as the tools read it: a terminal in its cooked (line-editing)
// mode with echo, whatever mode an earlier program left it in, put back as it
// was when the tool ends.
#pragma once

#include <termios.h>

#include <optional>

namespace bourse::tools {

class CookedKeyboard {
 public:
  // nullopt when fd is no terminal (input from a file or a pipe).
  static std::optional<CookedKeyboard> Open(int fd);
  CookedKeyboard(CookedKeyboard&& other) noexcept;
  CookedKeyboard& operator=(CookedKeyboard&&) = delete;
  CookedKeyboard(const CookedKeyboard&) = delete;
  ~CookedKeyboard();

 private:
  CookedKeyboard(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
  int fd_ = -1;
  termios saved_{};
};

}  // namespace bourse::tools
