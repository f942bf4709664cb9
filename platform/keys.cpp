// The key decoder: the sequences that xterm, the Linux console, rxvt, screen
// and tmux send for the keys the door knows, matched by tables; everything
// else that starts with ESC is read to its end and dropped.
#include "platform/keys.h"

#include <algorithm>

namespace bourse::platform {
namespace {

constexpr char kEsc = 27;
// Longest escape sequence read before it is given up as unknown.
constexpr size_t kMaxSequence = 12;

KeyText Extended(uint8_t scanCode) {
  return KeyText{'\0', static_cast<char>(scanCode)};
}

// Single bytes that stand for something else.
struct ByteKey {
  uint8_t byte;
  const char* key;  // nullptr: an extended key
  uint8_t scanCode;
};
constexpr ByteKey kByteKeys[] = {
    {10, "\r", 0},
    {127, "\b", 0},
    {0xF8, nullptr, scan::kAltX},  // Alt-x with the meta bit
    {0xEE, nullptr, scan::kAltN},  // Alt-n with the meta bit
};

// ESC followed by one character (Alt with the ESC prefix).
struct AltKey {
  char ch;
  uint8_t scanCode;
};
constexpr AltKey kAltKeys[] = {
    {'x', scan::kAltX},
    {'X', scan::kAltX},
    {'n', scan::kAltN},
    {'N', scan::kAltN},
};

// ESC [ number ~ (the number before any ';' modifier).
struct TildeKey {
  int number;
  uint8_t scanCode;
};
constexpr TildeKey kTildeKeys[] = {
    {1, scan::kHome}, {7, scan::kHome}, {11, scan::kF1}, {12, scan::kF2},
    {13, scan::kF3},  {14, scan::kF4},  {15, scan::kF5}, {17, scan::kF6},
    {18, scan::kF7},  {19, scan::kF8},  {20, scan::kF9}, {21, scan::kF10},
};

// ESC [ or ESC O followed by a final letter (modifier parameters ignored);
// ESC [ [ letter is the Linux console's F1 to F5.
struct LetterKey {
  char introducer;  // '[', 'O' or 0 for both
  char final;
  uint8_t scanCode;
};
constexpr LetterKey kLetterKeys[] = {
    {0, 'A', scan::kUp},   {0, 'B', scan::kDown}, {0, 'C', scan::kRight},
    {0, 'D', scan::kLeft}, {0, 'H', scan::kHome}, {0, 'P', scan::kF1},
    {0, 'Q', scan::kF2},   {0, 'R', scan::kF3},   {0, 'S', scan::kF4},
};
constexpr LetterKey kLinuxConsoleKeys[] = {
    {'[', 'A', scan::kF1}, {'[', 'B', scan::kF2}, {'[', 'C', scan::kF3},
    {'[', 'D', scan::kF4}, {'[', 'E', scan::kF5},
};

bool IsFinal(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The key of a complete CSI or SS3 sequence, or empty when it is unknown.
KeyText DecodeSequence(char introducer, std::string_view body, char final) {
  if (introducer == '[' && body == "[") {
    for (const auto& k : kLinuxConsoleKeys) {
      if (k.final == final) return Extended(k.scanCode);
    }
    return {};
  }
  if (final == '~') {
    int number = 0;
    for (char c : body) {
      if (c < '0' || c > '9') break;
      number = std::min(number * 10 + (c - '0'), 1000);
    }
    for (const auto& k : kTildeKeys) {
      if (k.number == number) return Extended(k.scanCode);
    }
    return {};
  }
  if (introducer == 'O' && final == 'M') return "\r";  // keypad Enter
  for (const auto& k : kLetterKeys) {
    if (k.final == final) return Extended(k.scanCode);
  }
  return {};
}

KeyDecoder::Match ClassifyPlain(uint8_t b, KeyText* key, size_t* used) {
  *used = 1;
  if (b == 0) return KeyDecoder::Match::NotMine;
  for (const auto& k : kByteKeys) {
    if (k.byte == b) {
      *key = k.key ? KeyText(k.key) : Extended(k.scanCode);
      return KeyDecoder::Match::Complete;
    }
  }
  *key = KeyText(1, static_cast<char>(b));
  return KeyDecoder::Match::Complete;
}

}  // namespace

uint16_t KeyCode(std::string_view keyText) {
  if (keyText.empty()) return 0;
  uint16_t low = static_cast<uint8_t>(keyText[0]);
  uint16_t high = keyText.size() > 1 ? static_cast<uint8_t>(keyText[1]) : 0;
  return static_cast<uint16_t>(low | (high << 8));
}

KeyDecoder::Match KeyDecoder::Classify(std::string_view bytes, KeyText* key, size_t* used) {
  *used = 0;
  if (bytes.empty()) return Match::Partial;
  if (bytes[0] != kEsc) return ClassifyPlain(static_cast<uint8_t>(bytes[0]), key, used);
  if (bytes.size() < 2) return Match::Partial;
  const char second = bytes[1];
  if (second == kEsc) {  // the first Escape stands alone
    *key = "\x1b";
    *used = 1;
    return Match::Complete;
  }
  if (second != '[' && second != 'O') {
    *used = 2;
    for (const auto& k : kAltKeys) {
      if (k.ch == second) {
        *key = Extended(k.scanCode);
        return Match::Complete;
      }
    }
    return Match::NotMine;
  }
  // ESC [ ... final or ESC O final; the Linux console's ESC [ [ letter.
  size_t i = 2;
  if (second == '[' && bytes.size() > 2 && bytes[2] == '[') {
    if (bytes.size() < 4) return Match::Partial;
    *used = 4;
    *key = DecodeSequence('[', "[", bytes[3]);
    return key->empty() ? Match::NotMine : Match::Complete;
  }
  while (i < bytes.size() && !IsFinal(bytes[i])) {
    if (bytes[i] == kEsc || i >= kMaxSequence) {  // broken off or too long: drop what came
      *used = i;
      return Match::NotMine;
    }
    ++i;
  }
  if (i >= bytes.size()) return Match::Partial;
  *used = i + 1;
  *key = DecodeSequence(second, bytes.substr(2, i - 2), bytes[i]);
  return key->empty() ? Match::NotMine : Match::Complete;
}

size_t KeyDecoder::Room() const {
  return kMaxPending - pending_.size();
}

void KeyDecoder::Feed(std::string_view bytes, SteadyTime now) {
  if (bytes.empty()) return;
  pending_.append(bytes.substr(0, Room()));
  pendingSince_ = now;
}

std::optional<KeyText> KeyDecoder::Next(SteadyTime now) {
  while (!pending_.empty()) {
    KeyText key;
    size_t used = 0;
    Match m = Classify(pending_, &key, &used);
    if (m == Match::Partial) {
      if (now - pendingSince_ < kEscapeTimeout) return std::nullopt;
      // Nothing more came: the ESC was the Escape key; what follows is read afresh.
      pending_.erase(0, 1);
      return KeyText("\x1b");
    }
    pending_.erase(0, used);
    if (m == Match::Complete) return key;
  }
  return std::nullopt;
}

std::optional<SteadyTime> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  KeyText key;
  size_t used = 0;
  if (Classify(pending_, &key, &used) == Match::Partial) return pendingSince_ + kEscapeTimeout;
  return pendingSince_;
}

}  // namespace bourse::platform
