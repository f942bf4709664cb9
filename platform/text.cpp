// Trimming, capitals and numeric values, as every file and answer reads them.
#include "platform/text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace bourse::platform {

// Only the space character counts as blank here and in TrimRight, so tabs and line ends stay. Text
// of blanks alone gives an empty string.
std::string TrimLeft(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && text[b] == ' ') ++b;
  return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
  size_t e = text.size();
  while (e > 0 && text[e - 1] == ' ') --e;
  return std::string(text.substr(0, e));
}

std::string Trim(std::string_view text) {
  // The string TrimRight returns lives until the end of this statement, long enough for TrimLeft
  // to copy its part out of it.
  return TrimLeft(TrimRight(text));
}

// Only a to z change, whatever the locale; accented letters above 127 stay as they are.
std::string Capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

namespace {

// Collects the number at the start of text, blanks removed, into a buffer
// strtod can read. Returns the number of characters of the number.
size_t CollectNumber(std::string_view text, std::string& out, bool* sawDigit) {
  // The state only moves forward, so a second point, or a sign after a digit of the number itself,
  // ends it: "1.2.3" gives 1.2.
  enum class S { Sign, Int, Frac, ExpSign, Exp } s = S::Sign;
  constexpr size_t kMaxDigits = 64;  // longer numbers keep their first digits' worth
  size_t i = 0, used = 0;
  *sawDigit = false;
  bool expDigit = false;
  std::string expPart;
  for (; i < text.size(); ++i) {
    char c = text[i];
    // Blanks are skipped inside the number too, so "1 2" reads as 12. They don't advance `used` by
    // themselves, which leaves trailing blanks to the caller.
    if (c == ' ') continue;
    bool digit = c >= '0' && c <= '9';
    if (s == S::Sign && (c == '+' || c == '-')) {
      out += c;
      s = S::Int;
    } else if ((s == S::Sign || s == S::Int) && digit) {
      // Past the limit an integer digit becomes a zero, because dropping it would shrink the value
      // tenfold: 70 digits without a sign keep the first 64 and end in six zeros. Fraction digits
      // past the limit can simply be left out.
      if (out.size() < kMaxDigits)
        out += c;
      else
        out += '0';
      *sawDigit = true;
      s = S::Int;
    } else if ((s == S::Sign || s == S::Int) && c == '.') {
      out += c;
      s = S::Frac;
    } else if (s == S::Frac && digit) {
      if (out.size() < kMaxDigits) out += c;
      *sawDigit = true;
    } else if ((s == S::Int || s == S::Frac) && *sawDigit &&
               (c == 'E' || c == 'e' || c == 'D' || c == 'd')) {
      // D marks an exponent as E does, but strtod gets an 'e' for both. The exponent is held apart
      // until a digit of it is seen: "12E" yields 12, with the E still counted in `used`.
      expPart.assign(1, 'e');
      s = S::ExpSign;
    } else if (s == S::ExpSign && (c == '+' || c == '-')) {
      expPart += c;
      s = S::Exp;
    } else if ((s == S::ExpSign || s == S::Exp) && digit) {
      if (expPart.size() < 8) expPart += c;
      expDigit = true;
      s = S::Exp;
    } else {
      break;
    }
    used = i + 1;
  }
  if (expDigit) out += expPart;
  return used;
}

}  // namespace

// Without any digit the value is 0. Text after the number is ignored, and one too large for a
// double comes back as infinity, which NumericValue turns into 0.
double NumericValueOrInfinity(std::string_view text) {
  std::string buf;
  bool sawDigit = false;
  CollectNumber(text, buf, &sawDigit);
  if (!sawDigit) return 0.0;
  return std::strtod(buf.c_str(), nullptr);
}

double NumericValue(std::string_view text) {
  const double v = NumericValueOrInfinity(text);
  return std::isfinite(v) ? v : 0.0;
}

bool IsNumber(std::string_view text) {
  std::string buf;
  bool sawDigit = false;
  size_t used = CollectNumber(text, buf, &sawDigit);
  if (!sawDigit) return false;
  // Only blanks may follow the number: "12 " passes, "12x" does not.
  for (size_t i = used; i < text.size(); ++i) {
    if (text[i] != ' ') return false;
  }
  return true;
}

namespace {
// From 2^52 up every double is a whole number.
constexpr double kNoFraction = 4503599627370496.0;
}  // namespace

// Both roundings split the number into its whole part toward zero and the
// rest, which the subtraction gives exactly: no rounding mode and no call
// into the maths library.
int64_t RoundHalfEven(double value) {
  if (!std::isfinite(value)) return 0;
  // The bound lies just under 2^63 (about 9.223e18), so the cast below can't overflow. Infinities
  // have already returned 0 and don't reach these limits.
  if (value >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (value <= -9.2e18) return std::numeric_limits<int64_t>::min();
  const int64_t whole = static_cast<int64_t>(value);
  if (std::fabs(value) >= kNoFraction) return whole;
  const double rest = value - static_cast<double>(whole);
  // Compared with zero, not one, since -3 % 2 is -1. Ties go to the even neighbour: 2.5 gives 2,
  // 3.5 gives 4, -3.5 gives -4.
  const bool odd = whole % 2 != 0;
  if (rest > 0.5 || (rest == 0.5 && odd)) return whole + 1;
  if (rest < -0.5 || (rest == -0.5 && odd)) return whole - 1;
  return whole;
}

double RoundHalfAway(double value) {
  if (!(std::fabs(value) < kNoFraction)) return value;  // whole already, infinite or not a number
  const double whole = static_cast<double>(static_cast<int64_t>(value));
  const double rest = value - whole;
  if (rest >= 0.5) return whole + 1;
  if (rest <= -0.5) return whole - 1;
  // The trip through int64_t loses the sign of a zero, so it is put back from the value.
  return std::copysign(whole, value);  // -0.3 rounds to -0, as the sign says
}

int16_t ToInt16(double value) {
  // Rounding comes before the clamp: 32767.5 rounds to 32768 and is then held at 32767. Not a
  // number and infinity give 0.
  int64_t v = RoundHalfEven(value);
  if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(v);
}

int32_t ToInt32(double value) {
  int64_t v = RoundHalfEven(value);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

bool IsControlByte(char c) {
  // Where char is signed, bytes from 128 up are negative and would pass as below 32 without the
  // cast.
  return static_cast<unsigned char>(c) < 32 || c == 127;
}

std::string EscapedControls(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (!IsControlByte(c)) {
      out += c;
      continue;
    }
    // Unsigned, so the shift yields an index from 0 to 15: byte 27 becomes \x1B. A backslash
    // already in the text is not escaped.
    const auto b = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

bool EndsWith(std::string_view text, std::string_view end) {
  // The length is checked first because the unsigned subtraction would wrap around for a longer
  // `end`. An empty `end` matches every text.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string ControlsAsQuestionMarks(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (IsControlByte(c)) c = '?';
  }
  return out;
}

std::optional<int> WholeNumber(std::string_view text) {
  int n = 0;
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be used up, so "12x" fails, as does a value outside int. from_chars takes
  // a leading minus but no plus and no blanks.
  if (text.empty() || err != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::string RightAligned(std::string_view text, size_t width) {
  // Text as wide as `width` or wider is returned whole, never cut; the comparison also keeps the
  // subtraction from wrapping.
  std::string out(text.size() < width ? width - text.size() : 0, ' ');
  return out.append(text);
}

}  // namespace bourse::platform
