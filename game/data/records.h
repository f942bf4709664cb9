// The game's value types and the quoted, comma-separated record syntax of its
// files: counts, money, fixed texts, number text and money text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bourse::game {

// Prices, shares, days, visits, the trend and the market index.
using Count = float;

// Money: a signed count of ten-thousandths of a dollar. Additions and
// subtractions that overflow throw platform::Failure with code 6 ("Overflow").
class Money {
 public:
  static constexpr int64_t kScale = 10000;
  constexpr Money() = default;
  static constexpr Money FromRaw(int64_t tenThousandths) { return Money(tenThousandths); }
  static Money FromDollars(int64_t dollars);  // overflow-checked
  // The whole-dollar part of a count (rounded down), converted exactly.
  static Money FromCountFloor(double value);
  // A decimal number as read from a file (rounded to four decimals, an exact
  // half away from zero).
  static Money FromDouble(double value);
  // The number a text denotes (as platform::NumericValue reads it), exact for
  // plain decimals, rounded to four decimals; 0 when it starts with no number.
  // A number past money's range, or past a double's (1e999), is an overflow.
  static Money FromNumberText(std::string_view text);

  int64_t raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / kScale; }

  Money operator+(Money o) const;
  Money operator-(Money o) const;
  Money& operator+=(Money o) { return *this = *this + o; }
  Money& operator-=(Money o) { return *this = *this - o; }
  auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(int64_t raw) : raw_(raw) {}
  int64_t raw_ = 0;
};

// Exactly n bytes: padded with blanks on the right or cut to n.
std::string FixedText(std::string_view text, size_t n);

// The shortest decimal form of a number as the files and screens write it:
// no leading blank, no trailing zeros, no zero before the point (.5, -.25),
// the exponent form when the plain one would need too many digits
// (1.234568E+07). Counts are first rounded to 7 significant digits.
std::string NumberText(Count value);
// Money has four decimals at most and never reaches the exponent form.
std::string NumberText(Money value);

// The money picture "$###,###,###,###,###" with the blanks on its left removed:
// "$1,234", "-$5", "$" for an amount that rounds to 0.
std::string MoneyText(Money value);

// One record line of the game's files, read field by field.
class RecordReader {
 public:
  explicit RecordReader(std::string_view line) : line_(line) {}
  // True once the line is used up: no field remains to be read. A line of
  // nothing but blanks holds no field.
  bool AtEnd() const;
  // The next field as text: a quoted field runs to the next quote (or the
  // line end when the closing quote is missing) and what follows it up to the
  // next comma is skipped; any other field runs to the next comma or the line
  // end, without its trailing blanks; leading blanks are skipped. Empty once
  // the line is used up.
  std::string Text() { return std::string(TextView()); }
  // The same as a view into the line.
  std::string_view TextView();
  double Number();
  Count CountField() { return static_cast<Count>(Number()); }
  Money MoneyField() { return Money::FromNumberText(TextView()); }
  int fieldsRead() const { return fieldsRead_; }

 private:
  size_t Find(char c, size_t from) const;

  std::string_view line_;
  size_t pos_ = 0;
  int fieldsRead_ = 0;
  bool ended_ = false;
};

// A text field appended in double quotes; a double quote inside it would end
// the field early, so it is written as an apostrophe.
void AppendQuotedText(std::string& out, std::string_view text);
// Money appended as NumberText writes it.
void AppendNumberText(std::string& out, Money value);

// Builds a record line: texts in double quotes, numbers bare, commas between.
// A record line the game's readers would refuse is never written: a line
// of more than platform::kMaxLineBytes (its CR LF left out) is a Failure
// naming the file, before anything is written.
void CheckRecordLine(std::string_view fileName, size_t bytes);

class RecordWriter {
 public:
  RecordWriter& Text(std::string_view text);
  RecordWriter& Number(Count value);
  RecordWriter& Number(Money value);
  RecordWriter& Integer(int64_t value);
  // The line with its CR LF; a Failure naming the file when it is longer
  // than the game reads back (CheckRecordLine).
  std::string Line(std::string_view fileName) const;

 private:
  void Comma();
  std::string line_;
  bool first_ = true;
};

}  // namespace bourse::game
