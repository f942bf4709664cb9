// A caller who sends a megabyte of noise at a prompt: bytes 255 and NUL,
// escape storms, half sequences and over-long parameters. The door keeps
// answering, the answer stays short and printable, and nothing the caller
// sent acts as a control sequence on either screen.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "door/input.h"
#include "platform/screen_model.h"
#include "tests/support/test_visit.h"

namespace bourse::door {
namespace {

using testing::TestVisit;

constexpr int kPromptRow = 5;
constexpr int kMaxLen = 40;
constexpr size_t kNoiseBytes = 1 << 20;
constexpr size_t kChunk = 1024;

// Sequences that would clear, move, recolour or scroll a terminal that obeyed them.
const char* const kStorms[] = {
    "\x1b[2J",      "\x1b[1;1H",
    "\x1b[99;99H",  "\x1b[0;5;7;8m",
    "\x1b[?25l",    "\x1b[?7l",
    "\x1b[s\x1b[u", "\x1b[10A",
    "\x1b[K",       "\x1b\x1b\x1b\x1b",
    "\x1b[",        "\x0c",
    "\n\n\n",       "\x1b[999999999999999999999999;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;H",
};

// Random bytes with runs of 255, NUL and escape storms; no CR, which would end the line.
std::string Noise(size_t size) {
  std::mt19937 random(20261220);
  std::string out;
  out.reserve(size + 128);
  while (out.size() < size) {
    switch (random() % 8) {
      case 0:
        out.append(random() % 64, '\xff');
        break;
      case 1:
        out.append(random() % 64, '\0');
        break;
      case 2:
        out += kStorms[random() % std::size(kStorms)];
        break;
      default:
        for (int n = random() % 32; n > 0; --n) {
          char c = static_cast<char>(random() % 256);
          out += c == '\r' ? '\xff' : c;
        }
    }
  }
  out.resize(size);
  return out;
}

// True when every ESC in what the door sent starts one of the door's own
// sequences: colour, position, clear to the end of the line.
bool OnlyTheDoorsSequences(const std::string& sent) {
  for (size_t i = sent.find('\x1b'); i != std::string::npos; i = sent.find('\x1b', i + 1)) {
    size_t j = i + 1;
    if (j >= sent.size() || sent[j] != '[') return false;
    for (++j;
         j < sent.size() && (std::isdigit(static_cast<unsigned char>(sent[j])) || sent[j] == ';');)
      ++j;
    if (j >= sent.size() || std::string_view("mHfK").find(sent[j]) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

TEST(HostileInput, AMegabyteOfNoiseAtAPromptLeavesTheDoorAnswering) {
  TestVisit t({.remote = true});
  const std::string noise = Noise(kNoiseBytes);
  for (size_t at = 0; at < noise.size(); at += kChunk) {
    t.TypeAt(1 + static_cast<double>(at / kChunk) * 0.001, noise.substr(at, kChunk));
  }
  t.TypeAt(5, "\r");
  t.TypeAt(6, "ok\r");
  const platform::ScreenModel::Cells before = t.v().model().cells();

  const InputSpec request{.maxLen = kMaxLen, .prompt = "Name? ", .row = kPromptRow, .col = 1};
  const std::string answer = InputLine(t.v(), request).text;
  EXPECT_LE(answer.size(), static_cast<size_t>(kMaxLen));
  EXPECT_FALSE(answer.empty());
  for (char c : answer) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 32 && b <= 127) << "byte " << int{b} << " in the answer";
  }

  const platform::ScreenModel::Cells& after = t.v().model().cells();
  constexpr int cols = platform::ScreenModel::kCols;
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const size_t i = static_cast<size_t>((row - 1) * cols + (col - 1));
      if (row == kPromptRow && col <= 6 + kMaxLen) continue;  // the prompt and the answer
      EXPECT_EQ(after[i], before[i]) << "cell " << row << "," << col << " changed";
    }
  }
  const std::string shown = t.v().model().RowBytes(kPromptRow);
  EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), "Name? " + answer);

  const std::string sent = t.link().TakeSent();
  EXPECT_EQ(sent.find('\0'), std::string::npos);
  EXPECT_EQ(sent.find('\xff'), std::string::npos);
  EXPECT_TRUE(OnlyTheDoorsSequences(sent));

  EXPECT_EQ(InputLine(t.v(), request).text, "ok");  // the next prompt is answered as usual
}

}  // namespace
}  // namespace bourse::door
