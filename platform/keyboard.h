// The sysop's local keyboard, read without waiting.
#pragma once

#include <optional>

#include "platform/clock.h"
#include "platform/keys.h"

namespace bourse::platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key, or an empty text when none is ready now.
  virtual KeyText ReadKey() = 0;
  // Takes in what the device has received so far without handing out keys,
  // so that a wait does not wake again for bytes already seen.
  virtual void Pump() {}
  // A descriptor that becomes readable when key bytes arrive; -1 when there
  // is none, or when the keyboard takes no more bytes until a key is read
  // (a wait must not wake for bytes it will not read).
  virtual int PollFd() const { return -1; }
  // When a partly received key must be resolved (the lone-Escape timeout).
  virtual std::optional<SteadyTime> Deadline() const { return std::nullopt; }
  // True once the device has gone: end of input, a hang-up or an error.
  virtual bool Gone() const { return false; }
};

// No keyboard at all (the door runs without a terminal of its own).
class NoKeyboard final : public Keyboard {
 public:
  KeyText ReadKey() override { return {}; }
};

// The terminal's keyboard: reads the descriptor without blocking and decodes
// what it reads.
class TerminalKeyboard final : public Keyboard {
 public:
  TerminalKeyboard(int fd, const Clock& clock);
  KeyText ReadKey() override;
  // Takes the waiting bytes into the decoder, as far as it has room: a key
  // pressed while the door does not read keys (a pause) is kept for later.
  // Between two Pumps the terminal is read only until it is found empty.
  void Pump() override;
  int PollFd() const override { return gone_ || decoder_.Room() == 0 ? -1 : fd_; }
  std::optional<SteadyTime> Deadline() const override { return decoder_.Deadline(); }
  bool Gone() const override { return gone_; }

 private:
  // Bytes waiting now, at most max; empty when none (and when gone).
  std::string ReadWaiting(size_t max);

  int fd_;
  const Clock& clock_;
  bool nonBlocking_;  // read at once; a blocking terminal is asked with poll first
  KeyDecoder decoder_;
  bool gone_ = false;
  bool mayHoldInput_ = true;  // not found empty since the last Pump
};

}  // namespace bourse::platform
