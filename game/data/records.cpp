// Money arithmetic, fixed texts, the number and money texts, and the quoted
// comma-separated record lines of the game's files.
#include "game/data/records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/failure.h"
#include "platform/line_reader.h"
#include "platform/text.h"

namespace bourse::game {

namespace {

[[noreturn]] void ThrowOverflow() {
  throw platform::Failure(platform::kOverflow, "Overflow");
}

// Largest magnitude of a double that still fits an int64 after rounding.
constexpr double kRawLimit = 9.2e18;

// The negation is done in unsigned arithmetic, because the lowest int64 has no positive
// counterpart and negating it as signed would overflow. It comes out as 2^63.
uint64_t Magnitude(int64_t v) {
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// Whole digits with a comma between groups of three.
std::string GroupThousands(std::string digits) {
  std::string out;
  // The first group takes one to three digits, so no comma can open the text: 1234567 starts with
  // 1 and becomes 1,234,567, while 123456 starts with a full three.
  const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out.append(digits, 0, lead);
  for (size_t i = lead; i < digits.size(); i += 3) {
    out += ',';
    out.append(digits, i, 3);
  }
  return out;
}

// A plain decimal text (blanks aside): sign, digits, point, fraction and
// nothing else. Reads it exactly into ten-thousandths, the fifth decimal and
// beyond rounding half away from zero. False when the text is no plain
// decimal (an exponent, say), so the caller goes the way of a double.
bool ParsePlainDecimal(std::string_view text, int64_t& raw) {
  std::string t;
  // Blanks inside the number go as well as those around it, so "1 234" reads as 1234.
  for (char c : text) {
    if (c != ' ') t += c;
  }
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  uint64_t whole = 0;
  bool digit = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    digit = true;
    // Too many whole digits throw at once instead of returning false, so such a text does not go
    // on to be read as a double.
    if (__builtin_mul_overflow(whole, 10u, &whole) ||
        __builtin_add_overflow(whole, static_cast<uint64_t>(t[i] - '0'), &whole)) {
      ThrowOverflow();
    }
  }
  uint64_t frac = 0;
  int places = 0;
  bool roundUp = false;
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      digit = true;
      // Only the fifth decimal decides the rounding; later ones are passed over. 0.12345 gives
      // 1234 and rounds up to 1235, while 0.12344999 stays at 1234.
      if (places < 4) {
        frac = frac * 10 + static_cast<uint64_t>(t[i] - '0');
        ++places;
      } else if (places == 4) {
        roundUp = t[i] >= '5';
        ++places;
      }
    }
  }
  // A digit must have been seen, on either side of the point, so "", "-" and "." are refused here
  // along with a text that has anything left over.
  if (!digit || i != t.size()) return false;
  // Short fractions are filled up to four places: 2.5 has frac 5 after one place, which becomes
  // 5000 and makes 25000 in all.
  for (; places < 4; ++places) frac *= 10;
  uint64_t magnitude = 0;
  // The rounding is added to the joined number so that it can carry into the dollars: 0.99995 is
  // 9999 + 1, exactly one dollar.
  if (__builtin_mul_overflow(whole, static_cast<uint64_t>(Money::kScale), &magnitude) ||
      __builtin_add_overflow(magnitude, frac + (roundUp ? 1 : 0), &magnitude)) {
    ThrowOverflow();
  }
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // The negative side of an int64 reaches one further than the positive side, hence the extra 1.
  if (magnitude > limit + (negative ? 1 : 0)) ThrowOverflow();
  raw = negative ? static_cast<int64_t>(uint64_t{0} - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// The decimal digits of a count rounded to 7 significant digits, trailing
// zeros removed, and the power of ten of the first one.
struct Significand {
  std::string digits;
  int exponent = 0;
};

// The magnitude must not be negative, since a minus sign would shift the fixed positions read
// here: the digit at 0, six more from 2 and the exponent from 9. 1234.5 prints as 1.234500e+03 and
// gives digits 12345 with exponent 3.
Significand SevenDigits(double magnitude) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", magnitude);  // d.dddddde+XX
  Significand s;
  s.digits += buf[0];
  s.digits.append(buf + 2, 6);
  s.exponent = std::atoi(buf + 9);
  while (s.digits.size() > 1 && s.digits.back() == '0') s.digits.pop_back();
  return s;
}

void AppendPlainForm(const Significand& s, std::string& out) {
  const size_t k = s.digits.size();
  // For 0.05 the digit is 5 and the exponent -2, so one zero follows the point: .05.
  if (s.exponent < 0) {
    out += '.';
    out.append(static_cast<size_t>(-s.exponent - 1), '0');
    out += s.digits;
    return;
  }
  // The exponent plus one is the number of digits before the point. 1500 has digits 15 and needs
  // 4, so two zeros are added; 12.5 has digits 125 and is split after the second.
  const size_t before = static_cast<size_t>(s.exponent) + 1;
  if (k <= before) {
    out += s.digits;
    out.append(before - k, '0');
    return;
  }
  out.append(s.digits, 0, before);
  out += '.';
  out.append(s.digits, before, std::string::npos);
}

void AppendExponentForm(const Significand& s, std::string& out) {
  out += s.digits[0];
  if (s.digits.size() > 1) {
    out += '.';
    out.append(s.digits, 1, std::string::npos);
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "E%c%02d", s.exponent < 0 ? '-' : '+', std::abs(s.exponent));
  out += buf;
}

}  // namespace

Money Money::FromDollars(int64_t dollars) {
  int64_t raw = 0;
  if (__builtin_mul_overflow(dollars, kScale, &raw)) ThrowOverflow();
  return Money(raw);
}

// Rounding is towards minus infinity, so -1.5 becomes -2 dollars. The range is checked before the
// cast, because casting a double outside int64's range is undefined; NaN and infinity are caught
// there too.
Money Money::FromCountFloor(double value) {
  const double whole = std::floor(value);
  if (!std::isfinite(whole) || std::fabs(whole) >= kRawLimit) ThrowOverflow();
  return FromDollars(static_cast<int64_t>(whole));
}

Money Money::FromDouble(double value) {
  const double scaled = platform::RoundHalfAway(value * kScale);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= kRawLimit) ThrowOverflow();
  return Money(static_cast<int64_t>(scaled));
}

// The exact reading comes first so that plain decimals do not pick up a double's rounding error.
// Only what it declines, such as 1.5E3, goes through a double.
Money Money::FromNumberText(std::string_view text) {
  int64_t raw = 0;
  if (ParsePlainDecimal(text, raw)) return Money(raw);
  return FromDouble(platform::NumericValueOrInfinity(text));
}

Money Money::operator+(Money o) const {
  int64_t r = 0;
  if (__builtin_add_overflow(raw_, o.raw_, &r)) ThrowOverflow();
  return Money(r);
}

Money Money::operator-(Money o) const {
  int64_t r = 0;
  if (__builtin_sub_overflow(raw_, o.raw_, &r)) ThrowOverflow();
  return Money(r);
}

std::string FixedText(std::string_view text, size_t n) {
  std::string out(text.substr(0, n));
  out.resize(n, ' ');
  return out;
}

// NaN and infinity are written as 0, like zero itself, so the digits below come from a finite
// number other than zero.
std::string NumberText(Count value) {
  if (!std::isfinite(value) || value == 0) return "0";
  const Significand s = SevenDigits(std::fabs(static_cast<double>(value)));
  constexpr int kLimit = 7;
  const int before = s.exponent + 1;
  // The number of decimals the plain form needs, negative when zeros must be added before the
  // point. 0.0000125 needs 7 and stays .0000125; 0.00000125 needs 8 and becomes 1.25E-06.
  const int after = static_cast<int>(s.digits.size()) - 1 - s.exponent;
  std::string out = value < 0 ? "-" : "";
  if (before <= kLimit && after <= kLimit)
    AppendPlainForm(s, out);
  else
    AppendExponentForm(s, out);
  return out;
}

void AppendNumberText(std::string& out, Money value) {
  const uint64_t m = Magnitude(value.raw());
  const uint64_t scale = static_cast<uint64_t>(Money::kScale);
  if (value.raw() < 0) out += '-';
  const uint64_t whole = m / scale;
  uint64_t frac = m % scale;
  char digits[24];
  // The whole part is left out when there are only decimals, so a quarter is .25, but zero still
  // gets its 0.
  if (whole != 0 || frac == 0) {
    out.append(digits, std::to_chars(digits, digits + sizeof digits, whole).ptr);
  }
  if (frac != 0) {
    // Four places, the zeros at the end dropped.
    int places = 4;
    while (frac % 10 == 0) {
      frac /= 10;
      --places;
    }
    char* end = std::to_chars(digits, digits + sizeof digits, frac).ptr;
    out += '.';
    // Zeros lost at the front of the fraction are put back: for 0.05, 500 shrinks to 5 with two
    // places left, so one zero goes before it.
    out.append(static_cast<size_t>(places - (end - digits)), '0');
    out.append(digits, end);
  }
}

std::string NumberText(Money value) {
  std::string out;
  AppendNumberText(out, value);
  return out;
}

std::string MoneyText(Money value) {
  const uint64_t m = Magnitude(value.raw());
  const uint64_t scale = static_cast<uint64_t>(Money::kScale);
  // Half a dollar rounds away from zero, as the magnitude is what is rounded: -4.50 becomes -$5.
  // The test for 0 below comes before the sign, so -0.25 shows as $ without a minus.
  const uint64_t dollars = m / scale + (m % scale >= scale / 2 ? 1 : 0);
  if (dollars == 0) return "$";
  std::string out = value.raw() < 0 ? "-$" : "$";
  out += GroupThousands(std::to_string(dollars));
  return out;
}

// pos_ is 0 only before the first field, so the search for a blank line runs just then. After that
// ended_ alone decides, and a line that ends in a comma still has one empty field to give.
bool RecordReader::AtEnd() const {
  if (ended_) return true;
  if (pos_ != 0) return false;
  return line_.find_first_not_of(' ') == std::string_view::npos;
}

// The position of the first c at or after from, or the line's size. Fields
// are short, so a plain loop beats a library search's set-up.
size_t RecordReader::Find(char c, size_t from) const {
  while (from < line_.size() && line_[from] != c) ++from;
  return from;
}

// The view points into the text the reader was built on, which must outlive it. The CR of a line
// is skipped with whatever else follows a closing quote.
std::string_view RecordReader::TextView() {
  if (AtEnd()) return {};
  ++fieldsRead_;
  while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  std::string_view field;
  size_t comma;
  if (pos_ < line_.size() && line_[pos_] == '"') {
    const size_t close = Find('"', pos_ + 1);
    field = line_.substr(pos_ + 1, close - pos_ - 1);
    // The search for the comma starts after the closing quote, so "SMITH, JOHN" stays one field.
    comma = close == line_.size() ? close : Find(',', close + 1);
  } else {
    comma = Find(',', pos_);
    field = line_.substr(pos_, comma - pos_);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  }
  ended_ = comma == line_.size();
  pos_ = ended_ ? comma : comma + 1;
  return field;
}

double RecordReader::Number() {
  return platform::NumericValue(TextView());
}

void RecordWriter::Comma() {
  if (!first_) line_ += ',';
  first_ = false;
}

void AppendQuotedText(std::string& out, std::string_view text) {
  out += '"';
  // Each quote is replaced byte for byte, so the field is as long as the text plus its two outer
  // quotes.
  for (size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"')) {
    out.append(text.substr(0, quote));
    out += '\'';
    text.remove_prefix(quote + 1);
  }
  out.append(text);
  out += '"';
}

void CheckRecordLine(std::string_view fileName, size_t bytes) {
  if (bytes <= platform::kMaxLineBytes) return;
  throw platform::Failure(platform::kOutOfStringSpace,
                          std::string(fileName) + ": a record of " + std::to_string(bytes) +
                              " bytes is longer than a line the game reads (" +
                              std::to_string(platform::kMaxLineBytes) + " bytes); nothing saved");
}

// The length is checked before CR LF is added, as the limit does not count them.
std::string RecordWriter::Line(std::string_view fileName) const {
  CheckRecordLine(fileName, line_.size());
  return line_ + "\r\n";
}

RecordWriter& RecordWriter::Text(std::string_view text) {
  Comma();
  AppendQuotedText(line_, text);
  return *this;
}

RecordWriter& RecordWriter::Number(Count value) {
  Comma();
  line_ += NumberText(value);
  return *this;
}

RecordWriter& RecordWriter::Number(Money value) {
  Comma();
  AppendNumberText(line_, value);
  return *this;
}

RecordWriter& RecordWriter::Integer(int64_t value) {
  Comma();
  line_ += std::to_string(value);
  return *this;
}

}  // namespace bourse::game
