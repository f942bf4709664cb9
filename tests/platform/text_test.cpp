/*
 * These tests pin down how text becomes a number and how numbers are rounded, mostly as tables of
 * inputs and expected results. The edge cases matter most: trailing rubbish, exponents too large
 * for a double, exact halves, values beyond the integer range and NaN.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bourse::platform {
namespace {

// Blanks are skipped even between digits, so " 1 2 " gives 12, and an exponent mark without digits
// is ignored, so "1E" gives 1. D works as an exponent mark like E, which is why "-1D999" overflows
// and yields 0 instead of -1.
TEST(NumericValue, ReadsTheNumberAtTheStartOfAText) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},       {"abc", 0},      {"12", 12},   {" 1 2 ", 12}, {"-3.5x", -3.5}, {".25", .25},
      {"1E3", 1000}, {"2.5e-1", .25}, {"+7", 7},    {"12abc", 12}, {"-", 0},        {"1E", 1},
      {"COM1", 0},   {"3600", 3600},  {"1e999", 0}, {"-1D999", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
  // This variant differs on overflow, where it keeps a signed infinity instead of 0.
  EXPECT_EQ(NumericValueOrInfinity("1e999"), HUGE_VAL);
  EXPECT_EQ(NumericValueOrInfinity(" -1 D 999"), -HUGE_VAL);
  EXPECT_EQ(NumericValueOrInfinity("2.5e-1x"), .25);
  EXPECT_EQ(NumericValueOrInfinity("abc"), 0);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(1234.5), 1234);
  EXPECT_EQ(RoundHalfEven(1235.5), 1236);
  EXPECT_EQ(RoundHalfEven(-1235.5), -1236);
  EXPECT_EQ(RoundHalfEven(2.5000001), 3);
  EXPECT_EQ(RoundHalfEven(-0.4999), 0);
  EXPECT_EQ(RoundHalfEven(-7.6), -8);
  // This is 2^52 + 1, where doubles are spaced 1 apart. Adding 0.5 would be a tie and land on the
  // even neighbour ending in 498.
  EXPECT_EQ(RoundHalfEven(4503599627370497.0), 4503599627370497);  // past 2^52: whole already
  // Out-of-range values stop at the limit of the integer type, and NaN becomes 0; a plain cast
  // would be undefined for both.
  EXPECT_EQ(RoundHalfEven(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
  EXPECT_EQ(ToInt16(1e9), 32767);
}

// The value just below 0.5 is there because adding 0.5 to it gives exactly 1.0 in a double, so the
// usual floor of v + 0.5 would return 1 instead of 0.
TEST(RoundHalfAway, HalvesGoAwayFromZeroAsStdRoundDoes) {
  const double cases[] = {
      0.5,   1.5,    2.5,      -0.5,      -2.5, 2.4999999,          -2.5000001,
      0.3,   -0.3,   1234.5,   7.0,       -7.0, 1e15 + 0.5,         4503599627370497.0,
      1e300, -1e300, HUGE_VAL, -HUGE_VAL, 0.0,  0.49999999999999994};
  for (double v : cases) {
    SCOPED_TRACE(v);
    EXPECT_EQ(RoundHalfAway(v), std::round(v));
    // Zero and minus zero compare equal, so the sign is checked on its own: -0.3 must become minus
    // zero.
    EXPECT_EQ(std::signbit(RoundHalfAway(v)), std::signbit(std::round(v)));
  }
  EXPECT_TRUE(std::isnan(RoundHalfAway(std::nan(""))));
}

// The entire text has to be a number, apart from blanks around it. "7x" fails here, though
// NumericValue would read a leading number from such a text.
TEST(IsNumber, AcceptsOnlyAWholeNumber) {
  EXPECT_TRUE(IsNumber(" 2.5 "));
  EXPECT_TRUE(IsNumber("7"));
  EXPECT_FALSE(IsNumber("abc"));
  EXPECT_FALSE(IsNumber("7x"));
  EXPECT_FALSE(IsNumber(""));
}

}  // namespace
}  // namespace bourse::platform
