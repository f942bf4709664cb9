// The ANSI parser's state machine: Ground (printable characters and control
// bytes), Escape (after ESC) and Csi (after ESC '['), with every parameter
// clamped and every sequence bounded in length.
#include "platform/ansi.h"

#include <algorithm>
#include <cstring>

namespace bourse::platform {
namespace {

constexpr uint8_t kEsc = kEscapeByte;
constexpr int kMaxParamValue = 9999;
// A CSI sequence longer than this is skipped to its final byte and does nothing.
constexpr int kMaxSequenceBytes = 64;

bool IsDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}

// True when any of the eight bytes of a word is below 32 (the bytes below
// 128 minus 32 borrow into their top bit; bytes from 128 up are masked out).
bool AnyBelowPrintable(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kTops = 0x8080808080808080ULL;
  return ((word - kOnes * kFirstPrintable) & ~word & kTops) != 0;
}

}  // namespace

size_t AnsiParser::PrintableRun(std::string_view bytes) {
  size_t n = 0;
  // Eight bytes at a time while none of them ends the run.
  for (uint64_t word; n + sizeof word <= bytes.size(); n += sizeof word) {
    std::memcpy(&word, bytes.data() + n, sizeof word);
    if (AnyBelowPrintable(word)) break;
  }
  while (n < bytes.size() && static_cast<uint8_t>(bytes[n]) >= kFirstPrintable) ++n;
  return n;
}

const AnsiEvent* AnsiParser::Advance(std::string_view& bytes) {
  size_t i = 0;
  const AnsiEvent* ev = nullptr;
  while (i < bytes.size() && ev == nullptr) {
    if (state_ == State::Csi) {
      i += TakeParameters(bytes.substr(i));
      if (i == bytes.size()) break;
    }
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    if (state_ == State::Ground && byte >= kFirstPrintable) break;
    ev = Step(byte);
    ++i;
  }
  bytes.remove_prefix(i);
  return ev;
}

// The sequence is read with its state in locals and stored once: the bytes
// may alias the parser's members, which would otherwise be loaded and stored
// at every byte. Its parameters follow the state machine's rules exactly.
size_t AnsiParser::WholeSequence(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != static_cast<char>(kEsc) || bytes[1] != '[') return 0;
  constexpr int kMax = AnsiEvent::kMaxParams;
  const bool privateMarker = bytes[2] == '?';
  // The bytes after the bracket, the final one included, count against the bound.
  const size_t end = std::min(bytes.size(), 2 + static_cast<size_t>(kMaxSequenceBytes));
  std::array<int, kMax> params{};
  int count = 0, value = -1;
  bool inParam = false;
  size_t i = privateMarker ? 3 : 2;
  for (; i < end; ++i) {
    const unsigned digit = static_cast<uint8_t>(bytes[i]) - unsigned{'0'};
    if (digit <= 9) {
      const int v = (value < 0 ? 0 : value) * 10 + static_cast<int>(digit);
      value = v > kMaxParamValue ? kMaxParamValue : v;
    } else if (bytes[i] != ';') {
      break;
    } else if (count < kMax) {
      params[count++] = value;
      value = -1;  // the next parameter starts missing
    }
    inParam = true;
  }
  // Cut off, grown to its bound or ended by another byte: left to the state machine.
  if (i == end || !IsCsiFinal(static_cast<uint8_t>(bytes[i]))) return 0;
  if (inParam && count < kMax) params[count++] = value;
  pending_.params = params;
  pending_.paramCount = count;
  pending_.privateMarker = privateMarker;
  pending_.kind = AnsiEvent::Kind::Csi;
  pending_.byte = static_cast<uint8_t>(bytes[i]);
  return i + 1;
}

void AnsiParser::StartSequence() {
  // Only the parameters up to the count are ever read; each starts missing.
  pending_.paramCount = 0;
  pending_.params[0] = -1;
  pending_.privateMarker = false;
  inParam_ = false;
  length_ = 0;
}

const AnsiEvent* AnsiParser::EndSequence(uint8_t final) {
  if (inParam_ && pending_.paramCount < AnsiEvent::kMaxParams) ++pending_.paramCount;
  pending_.kind = AnsiEvent::Kind::Csi;
  pending_.byte = final;
  state_ = State::Ground;
  return &pending_;
}

// The loop keeps the sequence's state in locals: the bytes may alias the
// parser's members, which would otherwise be loaded and stored at every byte.
size_t AnsiParser::TakeParameters(std::string_view bytes) {
  constexpr int kMax = AnsiEvent::kMaxParams;
  int count = pending_.paramCount;
  int value = count < kMax ? pending_.params[count] : -1;
  const size_t limit = std::min(
      bytes.size(), static_cast<size_t>(kMaxSequenceBytes - std::min(length_, kMaxSequenceBytes)));
  size_t i = 0;
  for (; i < limit; ++i) {
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    if (IsDigit(byte)) {
      const int v = (value < 0 ? 0 : value) * 10 + (byte - '0');
      value = v > kMaxParamValue ? kMaxParamValue : v;
    } else if (byte != ';') {
      break;
    } else if (count < kMax) {
      pending_.params[count++] = value;
      value = -1;  // the next parameter starts missing
    }
  }
  if (count < kMax) pending_.params[count] = value;
  pending_.paramCount = count;
  length_ += static_cast<int>(i);
  if (i > 0) inParam_ = true;
  return i;
}

inline const AnsiEvent* AnsiParser::ControlEvent(uint8_t byte) {
  control_.kind = AnsiEvent::Kind::Control;
  control_.byte = byte;
  return &control_;
}

inline const AnsiEvent* AnsiParser::Step(uint8_t byte) {
  switch (state_) {
    case State::Ground:
      if (byte == kEsc) {
        state_ = State::Escape;
        return nullptr;
      }
      return ControlEvent(byte);  // every other byte of the ground state is in a run

    case State::Escape:
      if (byte == '[') {
        StartSequence();
        state_ = State::Csi;
      } else if (byte != kEsc) {
        state_ = State::Ground;  // other escape sequences mean nothing to the console
      }
      return nullptr;

    case State::Csi:
      return StepCsi(byte);

    case State::CsiIgnore:
      if (byte == kEsc) {
        state_ = State::Escape;
      } else if (IsCsiFinal(byte) || byte >= 0x7F) {
        state_ = State::Ground;
      }
      return nullptr;
  }
  return nullptr;
}

inline const AnsiEvent* AnsiParser::StepCsi(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::Escape;
    return nullptr;
  }
  if (byte < kFirstPrintable) return ControlEvent(byte);  // acts at once; the sequence goes on
  if (byte >= 0x7F) {  // no part of a sequence: the sequence is broken off
    state_ = State::Ground;
    return nullptr;
  }
  if (++length_ > kMaxSequenceBytes) {
    state_ = State::CsiIgnore;
    return nullptr;
  }
  // The parameters' digits and semicolons are taken by TakeParameters.
  if (byte == '?' && length_ == 1) {
    pending_.privateMarker = true;
  } else if (IsCsiFinal(byte)) {
    return EndSequence(byte);
  }
  // Intermediate bytes and other markers are accepted and ignored.
  return nullptr;
}

}  // namespace bourse::platform
