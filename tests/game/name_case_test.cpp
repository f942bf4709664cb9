// NameCase: proper case of letter runs and the closing roman numerals.
#include "game/data/name_case.h"

#include <gtest/gtest.h>

namespace bourse::game {
namespace {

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
      // Code page 437's letters are letters: é (0x82), ü (0x81), their capitals
      // É (0x90) and Ü (0x9A); à (0x85) has no capital and stays.
      {"Th\x82o Dupr\x82-M\x81ller", "Th\x82o Dupr\x82-M\x81ller"},
      {"TH\x90O DUPR\x90-M\x9aLLER", "Th\x82o Dupr\x82-M\x81ller"},
      // (octal where a letter follows: é is \202, É \220, ñ \244, Ñ \245, ú \243)
      {"\202douard \244and\243", "\220douard \245and\243"},
      {"\x85 la mode", "\x85 La Mode"},
      {"STRA\341E", "Stra\341e"},  // ß has no capital
      // Other bytes above 127 are no letters: the cent sign (\233) starts a new run.
      {"ab\233cd", "Ab\233Cd"},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    NameCase(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

}  // namespace
}  // namespace bourse::game
