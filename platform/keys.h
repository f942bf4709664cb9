// Turns the bytes a terminal sends for keys into PC key codes: a plain byte,
// or a zero byte and a scan code for extended keys (F1-F10, Home, arrows,
// Alt-X, Alt-N). A lone Escape is reported after a short timeout, which the
// caller passes in as time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace bourse::platform {

// A key as the door sees it: one character, or "\0" + scan code.
using KeyText = std::string;
// KeyCode of a key text: the first two bytes, little-endian.
uint16_t KeyCode(std::string_view keyText);

namespace scan {
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                         kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr uint8_t kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kDown = 80;
inline constexpr uint8_t kAltX = 45, kAltN = 49;
}  // namespace scan

class KeyDecoder {
 public:
  static constexpr Millis kEscapeTimeout{50};

  enum class Match { Complete, Partial, NotMine };

  // Feeds bytes read from the terminal at time now.
  void Feed(std::string_view bytes, SteadyTime now);
  // The next decoded key, if one is complete at time now (a pending lone
  // Escape completes once kEscapeTimeout has passed since it arrived).
  std::optional<KeyText> Next(SteadyTime now);
  // When a pending partial sequence must be resolved, if one is pending.
  std::optional<SteadyTime> Deadline() const;
  // How many more bytes Feed takes now; bytes beyond it are dropped, so a
  // reader reads no more than this and leaves the rest in the kernel's buffer.
  size_t Room() const;

  // Matches the start of bytes against the known sequences.
  static Match Classify(std::string_view bytes, KeyText* key, size_t* used);

 private:
  static constexpr size_t kMaxPending = 16;
  std::string pending_;
  SteadyTime pendingSince_{};  // when bytes last arrived; a partial sequence times out from then
};

}  // namespace bourse::platform
