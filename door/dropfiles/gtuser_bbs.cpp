// GTUSER.BBS: one line cut at its first nine blanks into a privilege letter
// and eight words.
#include "door/dropfiles/gtuser_bbs.h"

#include <algorithm>
#include <array>

#include "platform/failure.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

constexpr size_t kBlanks = 9;

// The privilege letter's security level: digits 62 down to 53, capitals 52
// down to 27, small letters 26 down to 1, anything else 63.
int32_t Privilege(char c) {
  if (c >= '0' && c <= '9') return 62 - (c - '0');
  if (c >= 'A' && c <= 'Z') return 117 - c;
  if (c >= 'a' && c <= 'z') return 123 - c;
  return 63;
}

// Positions (1-based) of the nine blanks; the seventh is searched one
// character further on than the others.
std::array<size_t, kBlanks> BlankPositions(const std::string& line) {
  std::array<size_t, kBlanks> p{};
  p[0] = BlankFrom(line, 1);
  for (size_t k = 1; k < kBlanks && p[k - 1] != 0; ++k) {
    p[k] = BlankFrom(line, p[k - 1] + (k == 6 ? 2 : 1));
  }
  if (std::find(p.begin(), p.end(), size_t{0}) != p.end()) {
    throw platform::Failure(platform::kIllegalFunctionCall,
                            "GTUSER.BBS line 1 has fewer than nine blanks: \"" + line + "\"");
  }
  return p;
}

// Word k (1 to 8): from blank k up to blank k + 1, trimmed.
std::string Word(const std::string& line, const std::array<size_t, kBlanks>& p, size_t k) {
  return platform::Trim(Mid(line, p[k - 1], p[k] - p[k - 1]));
}

void Speed(const std::string& word, CallState& cs) {
  size_t comma = word.find(',');
  if (comma != std::string::npos) {
    cs.lockedSpeed = word.substr(0, comma);
    cs.connectText = word.substr(comma + 1);
  } else {
    cs.connectText = word;
  }
  if (platform::Contains(word, "LOCAL")) {
    cs.connectText = "LOCAL";
    cs.dropFileSaysLocal = true;
  }
}

}  // namespace

void ReadGtuserBbs(const std::vector<std::string>& lines, const Moment& moment, CallState& cs,
                   DropFileSaved&) {
  cs.dropFileKind = DropKind::GtuserBbs;
  std::string line = platform::Trim(lines.empty() ? std::string() : lines.front());
  auto p = BlankPositions(line);
  cs.securityLevel = Privilege(line.front());
  cs.firstName = Word(line, p, 1);
  cs.lastName = Word(line, p, 2);
  if (cs.lastName == ";") cs.lastName = " ";
  cs.userName = cs.firstName + " " + cs.lastName;
  Speed(Word(line, p, 4), cs);
  if (Word(line, p, 5) == "ANSI") cs.colour = true;
  cs.lastCallDate = Word(line, p, 6);
  cs.logonTimeText = Right(line, 5);
  cs.logonMinute = MinuteOfDay(cs.logonTimeText);
  double allowed =
      std::min(platform::NumericValue(Word(line, p, 7)), platform::NumericValue(Word(line, p, 8)));
  int nowMinute = MinuteOfDay(moment.timeText);
  cs.minutesAllowed = platform::ToInt16(allowed - (nowMinute - cs.logonMinute));
  cs.localScreen = true;
}

}  // namespace bourse::door::dropfiles
