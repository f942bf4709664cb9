// NameCase: proper case of letter runs and the closing roman numerals.
#include <gtest/gtest.h>

#include "door/name_case.h"

namespace bourse::door {
namespace {

// A letter that follows anything but a letter becomes a capital, hence R2D2 and O'Brien. Only II,
// III and IV at the end are kept as numerals, and only after two words: bob iii becomes Bob Iii.
TEST(NameCase, ProperCaseAndNumerals) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"o'brien-SMITH", "O'Brien-Smith"},
      {"john smith iii", "John Smith III"},
      {"JOHN SMITH II", "John Smith II"},
      {"mary ann lee iv", "Mary Ann Lee IV"},
      {"Bob Ii", "Bob Ii"},
      {"bob iii", "Bob Iii"},
      {"john smith vi", "John Smith Vi"},
      {"j.r. r2d2 mcdonald", "J.R. R2D2 Mcdonald"},
      {"", ""},
      {"  ", "  "},
      {"x", "X"},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    NameCase(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

}  // namespace
}  // namespace bourse::door
