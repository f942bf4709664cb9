/*
 * Checks how terminal bytes become keys, first in the decoder alone and then through a keyboard
 * reading a pipe. Bytes go in with the time they arrived and keys are asked for with the current
 * time, because a lone ESC can be told from the start of a sequence only by waiting. The tests
 * pass the times themselves or step a clock by hand, so no test sleeps. A key is text: one
 * character, or a NUL and a scan code.
 */
#include "platform/keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace bourse::platform {
namespace {

using namespace std::chrono_literals;

// A monotonic clock that moves only when the test moves it.
class StepClock final : public Clock {
 public:
  LocalTime Now() const override { return {}; }
  SteadyTime Steady() const override { return now_; }
  void Advance(Millis ms) { now_ += ms; }

 private:
  SteadyTime now_ = SteadyTime{} + 1000h;
};

// The NUL in front sets an extended key apart from a typed character with the same value as the
// scan code.
KeyText Ext(uint8_t scanCode) {
  return KeyText{'\0', static_cast<char>(scanCode)};
}

// Every key decoded from bytes that arrived together.
std::vector<KeyText> DecodeAll(std::string_view bytes) {
  KeyDecoder d;
  // Time stands still here, so an ESC comes out as a key only when the bytes after it settle the
  // matter, never by the timeout.
  const SteadyTime t = SteadyTime{} + 5s;
  std::vector<KeyText> keys;
  while (!bytes.empty()) {  // as a reader does: no more than the decoder has room for
    const size_t n = std::min(bytes.size(), d.Room());
    d.Feed(bytes.substr(0, n), t);
    bytes.remove_prefix(n);
    while (auto k = d.Next(t)) keys.push_back(*k);
  }
  return keys;
}

TEST(KeyDecoder, KnowsTheTerminalsSequences) {
  struct Case {
    std::string bytes;
    KeyText key;
  } cases[] = {
      {"a", "a"},
      {"\r", "\r"},
      {"\n", "\r"},
      {"\x7f", "\b"},
      {"\b", "\b"},
      // F1-F4: xterm and tmux; F1-F10: the VT220 forms of xterm, rxvt and screen.
      {"\x1bOP", Ext(scan::kF1)},
      {"\x1bOQ", Ext(scan::kF2)},
      {"\x1bOR", Ext(scan::kF3)},
      {"\x1bOS", Ext(scan::kF4)},
      {"\x1b[1;2P", Ext(scan::kF1)},
      {"\x1b[11~", Ext(scan::kF1)},
      {"\x1b[12~", Ext(scan::kF2)},
      {"\x1b[13~", Ext(scan::kF3)},
      {"\x1b[14~", Ext(scan::kF4)},
      {"\x1b[15~", Ext(scan::kF5)},
      {"\x1b[17~", Ext(scan::kF6)},
      {"\x1b[18~", Ext(scan::kF7)},
      {"\x1b[19~", Ext(scan::kF8)},
      {"\x1b[20~", Ext(scan::kF9)},
      {"\x1b[21~", Ext(scan::kF10)},
      {"\x1b[21;5~", Ext(scan::kF10)},
      // The Linux console's F1-F5.
      {"\x1b[[A", Ext(scan::kF1)},
      {"\x1b[[B", Ext(scan::kF2)},
      {"\x1b[[C", Ext(scan::kF3)},
      {"\x1b[[D", Ext(scan::kF4)},
      {"\x1b[[E", Ext(scan::kF5)},
      {"\x1b[H", Ext(scan::kHome)},
      {"\x1b[1~", Ext(scan::kHome)},
      {"\x1b[7~", Ext(scan::kHome)},
      {"\x1bOH", Ext(scan::kHome)},
      {"\x1b[A", Ext(scan::kUp)},
      {"\x1b[B", Ext(scan::kDown)},
      {"\x1b[C", Ext(scan::kRight)},
      {"\x1b[D", Ext(scan::kLeft)},
      {"\x1bOA", Ext(scan::kUp)},
      {"\x1bOD", Ext(scan::kLeft)},
      {"\x1b[1;2A", Ext(scan::kUp)},
      {"\x1b[1;5C", Ext(scan::kRight)},
      {"\x1bx", Ext(scan::kAltX)},
      {"\x1bX", Ext(scan::kAltX)},
      {"\x1bn", Ext(scan::kAltN)},
      {"\x1bN", Ext(scan::kAltN)},
      {"\xf8", Ext(scan::kAltX)},
      {"\xee", Ext(scan::kAltN)},
  };
  for (const auto& c : cases) {
    auto keys = DecodeAll(c.bytes);
    // The message leaves out the first byte, so that a failure does not send a live ESC to the
    // terminal. Each case needs at least one byte, as substr(1) throws on empty text.
    ASSERT_EQ(keys.size(), 1u) << c.bytes.substr(1);
    EXPECT_EQ(keys[0], c.key) << c.bytes.substr(1);
  }
}

TEST(KeyDecoder, DropsUnknownSequencesAndKeepsWhatFollows) {
  const std::vector<KeyText> az = {"a", "z"};
  // The lone NUL is built by count, because a literal would end at it and give an empty string.
  const std::string unknowns[] = {"\x1b[3~", "\x1b[200~", "\x1b[5;3~",         "\x1bq",
                                  "\x1bOx",  "\x1b[[Z",   std::string(1, '\0')};
  for (const auto& unknown : unknowns) {
    EXPECT_EQ(DecodeAll("a" + unknown + "z"), az) << unknown.substr(1);
  }
  // A sequence grown too long is given up, its rest dropped up to its final byte.
  EXPECT_EQ(DecodeAll("a\x1b[" + std::string(40, '1') + "~z"), az);
  KeyDecoder d;
  const SteadyTime t = SteadyTime{} + 1s;
  // The long sequence comes in ten pieces, 9 + 9 * 8 = 81 bytes, with its final byte still to
  // come. The dropping must last from one Feed to the next until the ~, or the leftover digits
  // would come out as typed keys.
  for (int i = 0; i < 10; ++i) d.Feed(i == 0 ? "\x1b[1111111" : "11111111", t);
  EXPECT_EQ(d.Next(t), std::nullopt);
  d.Feed("~\x1b[A", t);
  EXPECT_EQ(d.Next(t), Ext(scan::kUp));
}

TEST(KeyDecoder, SeveralKeysArrivingTogether) {
  // The second ESC cannot continue the first, so the first is the Escape key without any wait and
  // the second begins the Down arrow.
  EXPECT_EQ(DecodeAll("ab\x1b[Ac\x1b\x1b[B\r"),
            (std::vector<KeyText>{"a", "b", Ext(scan::kUp), "c", "\x1b", Ext(scan::kDown), "\r"}));
}

TEST(KeyDecoder, LoneEscapeAfterTheTimeout) {
  KeyDecoder d;
  const SteadyTime t = SteadyTime{} + 10s;
  d.Feed("\x1b", t);
  EXPECT_EQ(d.Next(t + 10ms), std::nullopt);
  // The deadline counts from the arrival of the ESC, not from the last call to Next, and is gone
  // once the key is out.
  EXPECT_EQ(d.Deadline(), t + KeyDecoder::kEscapeTimeout);
  EXPECT_EQ(d.Next(t + 60ms), KeyText("\x1b"));
  EXPECT_EQ(d.Next(t + 60ms), std::nullopt);
  EXPECT_EQ(d.Deadline(), std::nullopt);

  // The same ESC followed quickly by the rest of a sequence is one key.
  d.Feed("\x1b", t);
  EXPECT_EQ(d.Next(t + 10ms), std::nullopt);
  d.Feed("[", t + 20ms);
  EXPECT_EQ(d.Next(t + 30ms), std::nullopt);
  d.Feed("A", t + 40ms);
  EXPECT_EQ(d.Next(t + 45ms), Ext(scan::kUp));

  // An ESC [ left hanging gives the Escape key and then the bracket.
  d.Feed("\x1b[", t);
  // Nothing at 49 ms and the Escape at 50 ms: the timeout is over at the moment it is reached. The
  // bracket is then an ordinary key and needs no wait of its own.
  EXPECT_EQ(d.Next(t + 49ms), std::nullopt);
  EXPECT_EQ(d.Next(t + 50ms), KeyText("\x1b"));
  EXPECT_EQ(d.Next(t + 50ms), KeyText("["));
}

TEST(KeyCode, FirstTwoBytesLittleEndian) {
  // The NUL is the low byte and the scan code the high one: Up is 0 + 72 * 256 = 18432 and Right
  // is 77 * 256 = 19712. A key of one byte is its own value.
  EXPECT_EQ(KeyCode(Ext(scan::kUp)), 18432);
  EXPECT_EQ(KeyCode(Ext(scan::kRight)), 19712);
  EXPECT_EQ(KeyCode("a"), 97);
  EXPECT_EQ(KeyCode("\x1b"), 27);
  EXPECT_EQ(KeyCode(""), 0);
}

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
  ~Pipe() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int read() const { return fds_[0]; }
  void Write(std::string_view bytes) const {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST(TerminalKeyboard, ReadsWithoutWaitingAndLosesNothing) {
  Pipe p;
  StepClock clock;
  TerminalKeyboard kb(p.read(), clock);
  EXPECT_EQ(kb.ReadKey(), "");  // nothing there: returns at once
  std::string typed;
  for (int i = 0; i < 40; ++i) typed += static_cast<char>('a' + i % 26);
  p.Write(typed + "\x1b[D");
  kb.Pump();  // as after the wait that woke for the bytes
  std::string got;
  // Forty letters and the Left key make 41 keys, so the last 19 calls return empty text and add
  // nothing. A lost, doubled or misplaced key would show in the joined text.
  for (int i = 0; i < 60; ++i) got += kb.ReadKey();
  EXPECT_EQ(got, typed + Ext(scan::kLeft));

  p.Write("\x1b");
  kb.Pump();
  EXPECT_EQ(kb.ReadKey(), "");
  ASSERT_TRUE(kb.Deadline().has_value());
  EXPECT_EQ(*kb.Deadline(), clock.Steady() + KeyDecoder::kEscapeTimeout);
  // No Pump follows: the held ESC becomes a key through the passing of time alone.
  clock.Advance(60ms);
  EXPECT_EQ(kb.ReadKey(), "\x1b");
}

}  // namespace
}  // namespace bourse::platform
