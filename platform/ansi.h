// A byte-at-a-time ANSI parser: a state machine with bounded parameters that
// turns a byte stream into printable characters, control bytes and CSI
// sequences for the screen model.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace bourse::platform {

inline constexpr uint8_t kEscapeByte = 0x1B;
// The byte that ends a CSI sequence.
inline constexpr bool IsCsiFinal(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

struct AnsiEvent {
  enum class Kind { Print, Control, Csi };
  Kind kind = Kind::Print;
  uint8_t byte = 0;  // Print: the character; Control: the control byte; Csi: the final byte
  static constexpr int kMaxParams = 16;
  std::array<int, kMaxParams> params{};  // missing parameters read as -1
  int paramCount = 0;
  bool privateMarker = false;  // '?' after the bracket
};

class AnsiParser {
 public:
  // Feeds one byte; calls sink for each complete event.
  template <typename Sink>
  void Feed(uint8_t byte, Sink&& sink) {
    AnsiEvent ev;
    if (Step(byte, ev)) sink(ev);
  }

 private:
  bool Step(uint8_t byte, AnsiEvent& out);
  bool StepCsi(uint8_t byte, AnsiEvent& out);
  // CsiIgnore: a sequence grown too long, skipped up to its final byte.
  enum class State { Ground, Escape, Csi, CsiIgnore } state_ = State::Ground;
  AnsiEvent pending_;
  bool inParam_ = false;
  int length_ = 0;  // bytes of the current CSI sequence after the bracket
};

}  // namespace bourse::platform
