// The drawing filter's state machine: Ground (characters, the bell), Escape
// and its intermediates, Csi (collected, bounded, judged at its final byte)
// and String (OSC, DCS, SOS, PM and APC, swallowed to their terminator).
// Only whole characters and whole sequences of the renderer's own kinds go
// out, so the terminal is back in its ground state after every chunk.
#include "platform/drawing_filter.h"

#include "platform/ansi.h"

namespace bourse::platform {
namespace {

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kEsc = kEscapeByte;
constexpr uint8_t kCancel = 0x18;  // CAN and SUB end any sequence on a terminal
constexpr uint8_t kSubstitute = 0x1A;
constexpr uint8_t kDelete = 0x7F;
// Longer than any sequence the renderer makes; a longer one is skipped whole.
constexpr size_t kMaxSequence = 32;

bool IsIntermediate(uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool IsParameter(uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}

// Escape sequences that open a string: OSC, DCS, SOS, PM, APC.
bool OpensString(uint8_t b) {
  return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_';
}

// Only digits and ';' in a list of at most `most` numbers.
bool NumbersOnly(std::string_view params, size_t most) {
  size_t numbers = 1;
  for (char c : params) {
    if (c == ';') {
      ++numbers;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return numbers <= most;
}

// The CSI sequences a Renderer writes: colours (SGR), the cursor's place,
// erasing the screen or a line, line wrap (?7) and the cursor shown (?25).
bool RendererMakes(std::string_view params, char final) {
  constexpr size_t kMaxSgrNumbers = 16;
  switch (final) {
    case 'm':
      return NumbersOnly(params, kMaxSgrNumbers);
    case 'H':
      return NumbersOnly(params, 2);
    case 'J':
    case 'K':
      return params.empty() || params == "0" || params == "1" || params == "2";
    case 'h':
    case 'l':
      return params == "?7" || params == "?25";
    default:
      return false;
  }
}

// The length of the UTF-8 character a lead byte starts (0: no lead byte).
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// A whole UTF-8 character that shows a glyph: no overlong form, no surrogate,
// nothing beyond Unicode and none of the C1 controls.
bool ShowsGlyph(std::string_view ch) {
  uint32_t code = static_cast<uint8_t>(ch[0]) & (0x7F >> ch.size());
  for (size_t i = 1; i < ch.size(); ++i) code = (code << 6) | (static_cast<uint8_t>(ch[i]) & 0x3F);
  constexpr uint32_t kLowest[] = {0, 0, 0xA0, 0x800, 0x10000};
  if (code < kLowest[ch.size()]) return false;
  return !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF;
}

}  // namespace

std::string DrawingFilter::Pass(std::string_view chunk) {
  std::string out;
  out.reserve(chunk.size());
  for (char c : chunk) Step(static_cast<uint8_t>(c), out);
  return out;
}

void DrawingFilter::Reset() {
  state_ = State::Ground;
  sequence_.clear();
  utf8Left_ = 0;
}

void DrawingFilter::Step(uint8_t byte, std::string& out) {
  if (byte == kCancel || byte == kSubstitute) return Reset();
  switch (state_) {
    case State::Ground:
      return Ground(byte, out);
    case State::Escape:
      return Escape(byte);
    case State::EscapeIntermediate:
      if (byte == kEsc) {
        state_ = State::Escape;
      } else if (byte >= 0x30 && byte <= 0x7E) {
        state_ = State::Ground;
      } else if (byte >= 0x80) {
        state_ = State::Ground;
        Ground(byte, out);
      }
      return;
    case State::Csi:
      return Csi(byte, out);
    case State::CsiIgnore:
      if (byte == kEsc) {
        state_ = State::Escape;
      } else if (IsCsiFinal(byte)) {
        state_ = State::Ground;
      }
      return;
    case State::String:
      if (byte == kBell) {
        state_ = State::Ground;
      } else if (byte == kEsc) {
        state_ = State::StringEscape;
      }
      return;
    case State::StringEscape:
      // ESC \ ends the string; an ESC before anything else ends it too and
      // starts a sequence of its own.
      if (byte == '\\') {
        state_ = State::Ground;
      } else {
        Escape(byte);
      }
      return;
  }
}

void DrawingFilter::Ground(uint8_t byte, std::string& out) {
  if (utf8Left_ > 0) {
    if (byte >= 0x80 && byte <= 0xBF) {
      sequence_ += static_cast<char>(byte);
      if (--utf8Left_ == 0) {
        if (ShowsGlyph(sequence_)) out += sequence_;
        sequence_.clear();
      }
      return;
    }
    // A character broken off: dropped, and this byte is judged anew.
    utf8Left_ = 0;
    sequence_.clear();
  }
  if (byte == kEsc) {
    state_ = State::Escape;
  } else if (byte == kBell || (byte >= 0x20 && byte < kDelete)) {
    out += static_cast<char>(byte);
  } else if (byte >= 0x80) {
    Utf8(byte, out);
  }
}

void DrawingFilter::Utf8(uint8_t byte, std::string& out) {
  if (!utf8_) {
    out += static_cast<char>(byte);  // a character of the terminal's 8-bit set
    return;
  }
  const size_t length = Utf8Length(byte);
  if (length == 0) return;
  sequence_.assign(1, static_cast<char>(byte));
  utf8Left_ = length - 1;
}

void DrawingFilter::Escape(uint8_t byte) {
  if (byte == '[') {
    sequence_.clear();
    state_ = State::Csi;
  } else if (OpensString(byte)) {
    state_ = State::String;
  } else if (IsIntermediate(byte)) {
    state_ = State::EscapeIntermediate;
  } else if (byte == kEsc) {
    state_ = State::Escape;
  } else if (byte >= 0x30 && byte <= 0x7E) {
    state_ = State::Ground;  // a two-byte sequence, dropped
  } else if (byte >= 0x80) {
    state_ = State::Ground;
  }
  // Control bytes inside a sequence are dropped and the sequence goes on.
}

void DrawingFilter::Csi(uint8_t byte, std::string& out) {
  if (byte == kEsc) {
    state_ = State::Escape;
    return;
  }
  if (byte < 0x20) return;  // a control byte inside the sequence, dropped
  if (IsCsiFinal(byte)) {
    state_ = State::Ground;
    if (RendererMakes(sequence_, static_cast<char>(byte))) {
      out += "\x1b[";
      out += sequence_;
      out += static_cast<char>(byte);
    }
    sequence_.clear();
    return;
  }
  if (!IsParameter(byte) && !IsIntermediate(byte)) {  // DEL or beyond: no sequence
    state_ = State::Ground;
    sequence_.clear();
    return;
  }
  sequence_ += static_cast<char>(byte);
  if (sequence_.size() > kMaxSequence) {
    sequence_.clear();
    state_ = State::CsiIgnore;
  }
}

}  // namespace bourse::platform
