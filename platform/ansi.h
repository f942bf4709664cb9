// A bounded ANSI parser: a state machine with bounded parameters that turns a
// byte stream into runs of printable characters, control bytes and CSI
// sequences for the screen model. Runs of printable characters, most of any
// screen, are handed on whole without a step per byte.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace bourse::platform {

inline constexpr uint8_t kEscapeByte = 0x1B;
// Bytes below this one are control bytes; from it up they print.
inline constexpr uint8_t kFirstPrintable = 32;
// The byte that ends a CSI sequence.
inline constexpr bool IsCsiFinal(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

struct AnsiEvent {
  enum class Kind { Control, Csi };
  Kind kind = Kind::Control;
  uint8_t byte = 0;  // Control: the control byte; Csi: the final byte
  static constexpr int kMaxParams = 16;
  // The first paramCount are the parameters, a missing one as -1; the rest mean nothing.
  std::array<int, kMaxParams> params{};
  int paramCount = 0;
  bool privateMarker = false;  // '?' after the bracket
};

class AnsiParser {
 public:
  // Feeds bytes in order: sink.Print(run) for each run of printable
  // characters (every byte from 32 up, outside a sequence), sink.Event(ev)
  // for each control byte and each whole CSI sequence. A sequence may be cut
  // across calls.
  template <typename Sink>
  void Feed(std::string_view bytes, Sink& sink) {
    while (!bytes.empty()) {
      if (state_ == State::Ground) {
        if (static_cast<uint8_t>(bytes[0]) >= kFirstPrintable) {
          const size_t run = PrintableRun(bytes);
          sink.Print(bytes.substr(0, run));
          bytes.remove_prefix(run);
          continue;
        }
        if (const size_t whole = WholeSequence(bytes)) {
          sink.Event(pending_);
          bytes.remove_prefix(whole);
          continue;
        }
      }
      if (const AnsiEvent* ev = Advance(bytes)) sink.Event(*ev);
    }
  }

 private:
  // How many bytes at the start of `bytes` are printable characters.
  static size_t PrintableRun(std::string_view bytes);
  // A plain CSI sequence (ESC [, '?' or not, digits and semicolons, a final
  // byte) whole at the start of `bytes`, read at once into pending_: its
  // length, or 0 when the bytes hold anything else, which the state machine
  // then takes byte by byte.
  size_t WholeSequence(std::string_view bytes);
  // Takes bytes up to the end of the next event, or up to the next run of
  // printable characters; the event, if one ended.
  const AnsiEvent* Advance(std::string_view& bytes);
  // One byte; the event it completes, if any.
  const AnsiEvent* Step(uint8_t byte);
  const AnsiEvent* StepCsi(uint8_t byte);
  // Takes the digits and semicolons of a sequence's parameters, up to the
  // sequence's length bound; how many bytes it took.
  size_t TakeParameters(std::string_view bytes);
  void StartSequence();
  const AnsiEvent* EndSequence(uint8_t final);
  const AnsiEvent* ControlEvent(uint8_t byte);
  // CsiIgnore: a sequence grown too long, skipped up to its final byte.
  enum class State { Ground, Escape, Csi, CsiIgnore } state_ = State::Ground;
  AnsiEvent pending_;  // the CSI sequence being read, handed on when whole
  AnsiEvent control_;  // the last control byte
  bool inParam_ = false;
  int length_ = 0;  // bytes of the current CSI sequence after the bracket
};

}  // namespace bourse::platform
