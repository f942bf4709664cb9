// Proper case of names, letter run by letter run, and names compared
// without case.
#include "game/data/name_case.h"

#include <array>
#include <string_view>

#include "platform/text.h"

namespace bourse::game {
namespace {

// Code page 437's accented letters that have both forms: small, capital.
constexpr std::array<std::array<unsigned char, 2>, 8> kCp437Pairs = {{
    {0x87, 0x80},  // ç Ç
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
}};

// Its letters that have only the small form: â à ê ë è ï î ì ô ò û ù ÿ ƒ á í ó ú ß.
constexpr std::string_view kCp437SmallOnly =
    "\x83\x85\x88\x89\x8A\x8B\x8C\x8D\x93\x95\x96\x97\x98\x9F\xA0\xA1\xA2\xA3\xE1";

bool IsLetter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  const auto b = static_cast<unsigned char>(c);
  if (b < 0x80) return false;
  for (const auto& pair : kCp437Pairs) {
    if (b == pair[0] || b == pair[1]) return true;
  }
  return kCp437SmallOnly.find(c) != std::string_view::npos;
}

// The other form of a letter, from `from` (0: small, 1: capital) to `to`;
// the letter itself when it has no such form.
char OtherForm(char c, size_t from, size_t to) {
  const auto b = static_cast<unsigned char>(c);
  for (const auto& pair : kCp437Pairs) {
    if (b == pair[from]) return static_cast<char>(pair[to]);
  }
  return c;
}

char Small(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return OtherForm(c, 1, 0);
}

char Capital(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return OtherForm(c, 0, 1);
}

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
  for (std::string_view end : kNumeralEnds) {
    if (platform::EndsWith(text, end) && HasSecondBlank(text)) {
      size_t lastBlank = text.rfind(' ');
      text = text.substr(0, lastBlank + 1) + platform::Capitals(text.substr(lastBlank + 1));
      return;
    }
  }
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Small(a[i]) != Small(b[i])) return false;
  }
  return true;
}

}  // namespace bourse::game
