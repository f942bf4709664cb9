// Reading and writing FTN addresses.
#include "game/league/ftn_address.h"

namespace bourse::league {
namespace {

// A decimal number of at most five digits at the front of text, taken off it.
std::optional<int> TakeNumber(std::string_view& text, int highest) {
  size_t digits = 0;
  // The scan looks at six digits, one more than allowed, so "123456" is seen as too long and
  // refused whole instead of leaving "6" behind. Five digits make at most 99999, which an int
  // holds.
  while (digits < text.size() && digits < 6 && text[digits] >= '0' && text[digits] <= '9') {
    ++digits;
  }
  if (digits == 0 || digits > 5) return std::nullopt;
  int value = 0;
  for (size_t i = 0; i < digits; ++i) value = value * 10 + (text[i] - '0');
  // The digits are taken off before the range check, so after a number too high the text is
  // already shortened; ParseFtnAddress gives up at once then.
  text.remove_prefix(digits);
  if (value > highest) return std::nullopt;
  return value;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<FtnAddress> ParseFtnAddress(std::string_view text) {
  FtnAddress a;
  std::optional<int> zone = TakeNumber(text, 4095);
  // Zone 0 is refused, while net, node and point may each be 0.
  if (!zone || *zone == 0 || !TakeChar(text, ':')) return std::nullopt;
  std::optional<int> net = TakeNumber(text, 65535);
  if (!net || !TakeChar(text, '/')) return std::nullopt;
  std::optional<int> node = TakeNumber(text, 65535);
  if (!node) return std::nullopt;
  a.zone = *zone;
  a.net = *net;
  a.node = *node;
  if (TakeChar(text, '.')) {
    std::optional<int> point = TakeNumber(text, 65535);
    if (!point) return std::nullopt;
    a.point = *point;
  }
  // What is left over makes the whole text invalid: "2:5020/999@net" stops here with "@net".
  if (!text.empty()) return std::nullopt;
  return a;
}

std::string AddressText(const FtnAddress& a) {
  std::string text =
      std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  // "2:5020/999.0" is therefore written back as "2:5020/999".
  if (a.point != 0) text.append(".").append(std::to_string(a.point));
  return text;
}

std::string AddressFileTag(const FtnAddress& a) {
  return std::to_string(a.zone) + "-" + std::to_string(a.net) + "-" + std::to_string(a.node) + "-" +
         std::to_string(a.point);
}

}  // namespace bourse::league
