/*
 * Pins down the text forms of counts and money, and the comma-separated record lines made from
 * them. Money is held as a 64-bit number of ten-thousandths of a dollar, so $12.50 is raw 125000,
 * while counts are written with at most seven significant digits. The tables check each conversion
 * by itself, and the last test writes a line and reads it back through RecordReader, where the two
 * halves have to agree.
 */
#include "game/data/records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/failure.h"

namespace bourse::game {
namespace {

// The ends of the raw range. kMin has no positive counterpart in 64 bits, so code that formats a
// sign by negating the value first would fail on it.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Plain form holds up to seven digits: 9999999 stays, and 10000000 turns to an exponent. Below
// one, the limit shown is seven decimals, so .0012345 stays plain while .001234567, which would
// need nine, becomes 1.234567E-03. Negative zero loses its sign.
TEST(NumberText, CountsInTheirShortestForm) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0f, "0"},
      {35, "35"},
      {-5, "-5"},
      {12.5f, "12.5"},
      {.5f, ".5"},
      {.25f, ".25"},
      {-.25f, "-.25"},
      {.1f, ".1"},
      {123.4567f, "123.4567"},
      {3.14159265f, "3.141593"},
      {1234567, "1234567"},
      {9999999, "9999999"},
      {10000000, "1E+07"},
      {12345678, "1.234568E+07"},
      {-12345678, "-1.234568E+07"},
      {1.5e10f, "1.5E+10"},
      {2e-5f, ".00002"},
      {1e-7f, ".0000001"},
      {1e-8f, "1E-08"},
      {.001234567f, "1.234567E-03"},
      {.0012345f, ".0012345"},
      {1e-30f, "1E-30"},
      {2000, "2000"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, MoneyHasFourDecimalsAtMostAndNoExponent) {
  struct Case {
    int64_t raw;
    const char* text;
  } cases[] = {
      {0, "0"},
      {125000, "12.5"},
      {2500, ".25"},
      {-2500, "-.25"},
      {12500000, "1250"},
      {1, ".0001"},
      {-123456789, "-12345.6789"},
      {100000000000000, "10000000000"},
      {kMax, "922337203685477.5807"},
      {kMin, "-922337203685477.5808"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(Money::FromRaw(c.raw)), c.text) << c.raw;
}

// Raw 5000 is half a dollar and rounds to $1, and -5000 to -$1. An amount that rounds to zero
// shows a bare "$" with neither digit nor minus sign, as -4999 does.
TEST(MoneyText, WholeDollarsWithCommasRoundedHalfAwayFromZero) {
  struct Case {
    int64_t raw;
    const char* text;
  } cases[] = {
      {0, "$"},
      {4999, "$"},
      {-4999, "$"},
      {5000, "$1"},
      {-5000, "-$1"},
      {9990000, "$999"},
      {10000000, "$1,000"},
      {12340000, "$1,234"},
      {-50000, "-$5"},
      {12345675000, "$1,234,568"},
      {kMax, "$922,337,203,685,478"},
      {kMin, "-$922,337,203,685,478"},
  };
  for (const auto& c : cases) EXPECT_EQ(MoneyText(Money::FromRaw(c.raw)), c.text) << c.raw;
}

TEST(FixedText, PadsOrCuts) {
  EXPECT_EQ(FixedText("Acme Mining", 25), "Acme Mining" + std::string(14, ' '));
  EXPECT_EQ(FixedText("A company named with thirty ch", 25), "A company named with thir");
  EXPECT_EQ(FixedText("AB", 3), "AB ");
  EXPECT_EQ(FixedText("", 3), "   ");
}

// Passes only if the operation throws a Failure with the overflow code. ADD_FAILURE records the
// missing throw without throwing itself, and an exception of another type leaves this function and
// fails the test.
void ExpectOverflow(auto&& operation) {
  try {
    operation();
    ADD_FAILURE() << "no overflow";
  } catch (const platform::Failure& e) {
    EXPECT_EQ(e.code(), platform::kOverflow);
    EXPECT_STREQ(e.what(), "Overflow");
  }
}

// FromCountFloor rounds down to whole dollars before scaling, so 12.9 gives 12 and -0.5 gives -1,
// not 0. FromDouble keeps the fraction.
TEST(Money, ConversionsAndOverflow) {
  EXPECT_EQ(Money::FromDollars(1250).raw(), 12500000);
  EXPECT_EQ(Money::FromCountFloor(12.9).raw(), 120000);
  EXPECT_EQ(Money::FromCountFloor(-0.5).raw(), -10000);
  EXPECT_EQ(Money::FromDouble(12.5).raw(), 125000);
  EXPECT_EQ(Money::FromDouble(-0.25).raw(), -2500);
  EXPECT_EQ((Money::FromDollars(5) - Money::FromDollars(7)).raw(), -20000);
  Money m = Money::FromDollars(1);
  m += Money::FromRaw(1);
  EXPECT_EQ(m.raw(), 10001);

  // kMax / 10000 is the largest whole dollar amount that fits; one dollar more passes the 64-bit
  // limit once scaled.
  ExpectOverflow([] { Money::FromDollars(kMax / 10000 + 1); });
  ExpectOverflow([] { Money::FromCountFloor(1e30); });
  ExpectOverflow([] { Money::FromDouble(1e16); });
  ExpectOverflow([] { Money::FromRaw(kMax) + Money::FromRaw(1); });
  ExpectOverflow([] { Money::FromRaw(kMin) - Money::FromRaw(1); });
  ExpectOverflow([] { Money::FromNumberText("99999999999999999999"); });
  // Too large even for a double, yet it has to end as an overflow and not as the 0 that "abc"
  // gives.
  ExpectOverflow([] { Money::FromNumberText("1e999"); });
  ExpectOverflow([] { Money::FromNumberText("-1e999"); });
}

// A fifth decimal is rounded half away from zero: 12.34565 is raw 123456.5 and becomes 123457, and
// -0.00005 becomes -1. The two extremes have 19 digits, more than a double can hold, so plain
// decimals can't be converted by way of one.
TEST(Money, FromNumberTextIsExactForPlainDecimals) {
  struct Case {
    const char* text;
    int64_t raw;
  } cases[] = {
      {"1250", 12500000},
      {" 12.5 ", 125000},
      {".25", 2500},
      {"-.25", -2500},
      {"12.34565", 123457},
      {"-0.00005", -1},
      {"922337203685477.5807", kMax},
      {"-922337203685477.5808", kMin},
      {"1E3", 10000000},
      {"1.234568E+07", 123456800000},
      {"abc", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Money::FromNumberText(c.text).raw(), c.raw) << c.text;
}

std::vector<std::string> Fields(std::string_view line) {
  RecordReader r(line);
  std::vector<std::string> out;
  while (!r.AtEnd()) out.push_back(r.Text());
  // Reading past the end yields an empty text and is not counted in fieldsRead.
  EXPECT_EQ(r.Text(), "");
  EXPECT_EQ(r.fieldsRead(), static_cast<int>(out.size()));
  return out;
}

// Blanks around a field are dropped but those inside quotes stay, which preserves padded names.
// Whatever follows a closing quote up to the comma is skipped. A trailing comma adds an empty last
// field, so "," has two, while a blank line has none and a pair of quotes has one.
TEST(RecordReader, FieldsInOrder) {
  using V = std::vector<std::string>;
  struct Case {
    const char* line;
    V fields;
  } cases[] = {
      {"\"Jo Trader\",\"12-20-2026\",1250,2", {"Jo Trader", "12-20-2026", "1250", "2"}},
      {"  \"a\" ,  12 ,x y  ", {"a", "12", "x y"}},
      {"\"a,b\",3", {"a,b", "3"}},
      {"\"ab\"cd,5", {"ab", "5"}},
      {"\"no closing quote,5", {"no closing quote,5"}},
      {"\"Acme Mining              \",\"ACM\",35", {"Acme Mining              ", "ACM", "35"}},
      {",", {"", ""}},
      {"7,", {"7", ""}},
      {"", {}},
      {"   ", {}},
      {"\"\"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Fields(c.line), c.fields) << c.line;
}

// A field that is no number reads as 0 and is still consumed, so the fields after it keep their
// places. Quotes around a number do no harm.
TEST(RecordReader, NumbersAndMoney) {
  RecordReader r("12.5, 1e3 ,abc,\"7\",922337203685477.5807");
  EXPECT_EQ(r.CountField(), 12.5f);
  EXPECT_EQ(r.Number(), 1000);
  EXPECT_EQ(r.Number(), 0);
  EXPECT_EQ(r.Number(), 7);
  EXPECT_EQ(r.MoneyField().raw(), kMax);
  EXPECT_TRUE(r.AtEnd());
}

// Double quotes inside a text are written as single ones, because the reader would take the first
// of them as the end of the field.
TEST(RecordWriter, QuotedTextsBareNumbersAndCrLf) {
  const std::string line = RecordWriter()
                               .Text("Jo Trader")
                               .Text("12-20-2026")
                               .Number(Money::FromDollars(1250))
                               .Number(Count{2})
                               .Integer(-3)
                               .Number(Money::FromRaw(2500))
                               .Number(Count{12345678})
                               .Text("say \"hi\"")
                               .Line("t.dat");
  EXPECT_EQ(line, "\"Jo Trader\",\"12-20-2026\",1250,2,-3,.25,1.234568E+07,\"say 'hi'\"\r\n");
  EXPECT_EQ(RecordWriter().Line("t.dat"), "\r\n");

  // The two bytes of the line ending are cut off before the line is read back.
  RecordReader r(std::string_view(line).substr(0, line.size() - 2));
  EXPECT_EQ(r.Text(), "Jo Trader");
  EXPECT_EQ(r.Text(), "12-20-2026");
  EXPECT_EQ(r.MoneyField(), Money::FromDollars(1250));
  EXPECT_EQ(r.CountField(), 2.0f);
  EXPECT_EQ(r.Number(), -3);
  EXPECT_EQ(r.MoneyField(), Money::FromRaw(2500));
  // The count was written as 1.234568E+07, so the last digits of 12345678 are lost on the way;
  // money comes back exact.
  EXPECT_EQ(r.CountField(), 12345680.0f);
  EXPECT_EQ(r.Text(), "say 'hi'");
  EXPECT_TRUE(r.AtEnd());
}

}  // namespace
}  // namespace bourse::game
