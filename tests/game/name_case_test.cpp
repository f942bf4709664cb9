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

TEST(SameName, LettersOfEitherCaseAreOneAndEveryOtherByteCounts) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"John Smith", "JOHN SMITH", true},
      {"john smith", "JOHN SMITH", true},
      {"O'Brien-Smith", "o'brien-smith", true},
      // é \202 É \220, ü \201 Ü \232, Å \217 å \206, Ö \231 ö \224, Ñ \245 ñ \244
      {"Th\202o Dupr\202-M\201ller", "TH\220O DUPR\220-M\232LLER", true},
      {"\217NGSTR\231M \245O\245O", "\217ngstr\224m \245o\244o", true},
      {"\207\221\204", "\200\222\216", true},  // ç æ ä, Ç Æ Ä
      {"\205 la mode", "\205 LA MODE", true},  // à has no capital
      {"", "", true},
      // Accents are letters of their own.
      {"Theo", "Th\202o", false},
      {"THEO", "TH\220O", false},
      {"\216", "A", false},             // Ä is no A
      {"\205", "A", false},             // nor is à
      {"Stra\341e", "STRASSE", false},  // ß
      // Nothing is trimmed and no other byte folds.
      {"John Smith", "John Smith ", false},
      {" John", "John", false},
      {"Jon", "John", false},
      {"a[b", "A{B", false},
      {"\233", "\232", false},  // the cent sign is no Ü
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameName(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(SameName, AgreesWithNameCase) {
  // A name and the form NameCase gives it are one player's, which is what
  // lets the list find a caller it stored in proper case.
  for (std::string name : {"TH\220O DUPR\220-M\232LLER", "\217NGSTR\231M \245O\245O",
                           "o'brien-SMITH", "john smith iii", "\202douard \244and\243"}) {
    std::string proper = name;
    NameCase(proper);
    EXPECT_TRUE(SameName(name, proper)) << name;
  }
}

}  // namespace
}  // namespace bourse::game
