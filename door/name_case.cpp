// Proper case of names, letter run by letter run.
#include "door/name_case.h"

#include <array>
#include <string_view>

#include "platform/text.h"

namespace bourse::door {
namespace {

// Plain ASCII letters only. Any other byte, such as a digit, a blank or an apostrophe, ends the
// run, and the next letter is a capital.
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Small(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char Capital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The numerals as the letter loop leaves them. The leading blank makes the numeral a whole word,
// so at most one entry fits a text.
constexpr std::array<std::string_view, 3> kNumeralEnds = {" Ii", " Iii", " Iv"};

// Whether a blank follows the text's first blank.
bool HasSecondBlank(const std::string& text) {
  size_t first = text.find(' ');
  return first != std::string::npos && text.find(' ', first + 1) != std::string::npos;
}

}  // namespace

void NameCase(std::string& text) {
  bool inRun = false;
  for (char& c : text) {
    if (IsLetter(c)) {
      c = inRun ? Small(c) : Capital(c);
      inRun = true;
    } else {
      inRun = false;
    }
  }
  // Must follow the letter loop: ANN LEE IV is Ann Lee Iv by now, and its last word goes back to
  // IV.
  for (std::string_view end : kNumeralEnds) {
    if (platform::EndsWith(text, end) && HasSecondBlank(text)) {
      size_t lastBlank = text.rfind(' ');
      text = text.substr(0, lastBlank + 1) + platform::Capitals(text.substr(lastBlank + 1));
      return;
    }
  }
}

}  // namespace bourse::door
