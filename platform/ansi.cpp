// The ANSI parser's state machine: Ground (printable characters and control
// bytes), Escape (after ESC) and Csi (after ESC '['), with every parameter
// clamped and every sequence bounded in length.
#include "platform/ansi.h"

namespace bourse::platform {
namespace {

constexpr uint8_t kEsc = kEscapeByte;
constexpr int kMaxParamValue = 9999;
// A CSI sequence longer than this is skipped to its final byte and does nothing.
constexpr int kMaxSequenceBytes = 64;

bool IsDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}

}  // namespace

bool AnsiParser::Step(uint8_t byte, AnsiEvent& out) {
  switch (state_) {
    case State::Ground:
      if (byte == kEsc) {
        state_ = State::Escape;
        return false;
      }
      out.kind = byte < 32 ? AnsiEvent::Kind::Control : AnsiEvent::Kind::Print;
      out.byte = byte;
      return true;

    case State::Escape:
      if (byte == '[') {
        pending_ = AnsiEvent{};
        pending_.params.fill(-1);
        inParam_ = false;
        length_ = 0;
        state_ = State::Csi;
      } else if (byte != kEsc) {
        state_ = State::Ground;  // other escape sequences mean nothing to the console
      }
      return false;

    case State::Csi:
      return StepCsi(byte, out);

    case State::CsiIgnore:
      if (byte == kEsc) {
        state_ = State::Escape;
      } else if (IsCsiFinal(byte) || byte >= 0x7F) {
        state_ = State::Ground;
      }
      return false;
  }
  return false;
}

bool AnsiParser::StepCsi(uint8_t byte, AnsiEvent& out) {
  if (byte == kEsc) {
    state_ = State::Escape;
    return false;
  }
  if (byte < 32) {  // a control byte inside a sequence acts at once
    out.kind = AnsiEvent::Kind::Control;
    out.byte = byte;
    return true;
  }
  if (byte >= 0x7F) {  // no part of a sequence: the sequence is broken off
    state_ = State::Ground;
    return false;
  }
  if (++length_ > kMaxSequenceBytes) {
    state_ = State::CsiIgnore;
    return false;
  }
  int& slot =
      pending_.params[pending_.paramCount < AnsiEvent::kMaxParams ? pending_.paramCount
                                                                  : AnsiEvent::kMaxParams - 1];
  const bool roomForParam = pending_.paramCount < AnsiEvent::kMaxParams;
  if (IsDigit(byte)) {
    if (roomForParam) {
      int v = (slot < 0 ? 0 : slot) * 10 + (byte - '0');
      slot = v > kMaxParamValue ? kMaxParamValue : v;
    }
    inParam_ = true;
  } else if (byte == ';') {
    if (roomForParam) ++pending_.paramCount;
    inParam_ = true;
  } else if (byte == '?' && length_ == 1) {
    pending_.privateMarker = true;
  } else if (IsCsiFinal(byte)) {
    if (inParam_ && roomForParam) ++pending_.paramCount;
    out = pending_;
    out.kind = AnsiEvent::Kind::Csi;
    out.byte = byte;
    state_ = State::Ground;
    return true;
  }
  // Intermediate bytes and other markers are accepted and ignored.
  return false;
}

}  // namespace bourse::platform
