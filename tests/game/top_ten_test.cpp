/*
 * Follows a top ten list from its text form through reading, updating and formatting to the files
 * on disk. Tests that only parse, update or format work on strings and lists in memory. Those that
 * touch files run inside a temporary directory, since the list and its bulletins are opened by
 * relative names. Expected files are spelled out byte by byte from one small list, so the
 * formatting test and the writing test share the same answers. The last test takes a score from no
 * list at all to all three files.
 */
#include "game/top_ten.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_path.h"
#include "platform/file_replacements.h"
#include "platform/input_file.h"

namespace bourse::game {
namespace {

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

// Stands in for the name-casing callable where the name must be stored as given. Matching against
// the list still ignores case with it, so that does not depend on this callable.
std::string NoCase(std::string s) {
  return s;
}

// Runs a test inside a fresh directory of its own.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/bourse-top-ten-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Saved before the move, as TearDown needs it to step out of the directory before deleting it.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path dir_, old_;
};

// No blanks stand around these scores, while the written form is " 0 ,NO NAME"; the parser has to
// take both.
const std::string kFresh =
    "BOURSE.BLT\r\n"
    "0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n"
    "0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n";

// Puts the given entries over the start of a fresh list, leaving 0 and NO NAME in the places after
// them. At most ten may be given, because the index is not checked.
TopTenList ListOf(std::initializer_list<TopTenEntry> top) {
  TopTenList list = ParseTopTen(kFresh, "BOURSE");
  size_t i = 0;
  for (const TopTenEntry& e : top) list.entries[i++] = e;
  return list;
}

// Compares only the leading places given, so a test that cares about the tail must check it
// separately.
void ExpectEntries(const TopTenList& list, std::initializer_list<TopTenEntry> top) {
  size_t i = 0;
  for (const TopTenEntry& e : top) {
    EXPECT_EQ(list.entries[i].score, e.score) << i;
    EXPECT_EQ(list.entries[i].name, e.name) << i;
    ++i;
  }
}

// The list a missing one stands for is fresh; it is written with the score,
// in the end of play's one step.
TEST_F(InTempDir, MissingListReadsFresh) {
  TopTenList list = LoadTopTen("BOURSE");
  EXPECT_FALSE(platform::FileExists("BOURSE.BUL"));
  EXPECT_EQ(list.bulletinName, "BOURSE.BLT");
  for (const TopTenEntry& e : list.entries) {
    EXPECT_EQ(e.score, 0);
    EXPECT_EQ(e.name, "NO NAME");
  }
}

TEST_F(InTempDir, ListShorterThanTenBytesIsReplaced) {
  platform::ReplaceFile("bourse.bul", "X.BLT\r\n9,A");  // 10 bytes: kept
  // The file is in small letters and the base name in capitals, so this also shows that the lookup
  // ignores case.
  EXPECT_EQ(LoadTopTen("BOURSE").entries[0].score, 9);
  platform::ReplaceFile("bourse.bul", "X.BLT\r\n9,");  // 9 bytes: damaged
  TopTenList list = LoadTopTen("BOURSE");
  EXPECT_EQ(list.bulletinName, "BOURSE.BLT");
  EXPECT_FALSE(platform::FileExists("BOURSE.BUL"));
}

// The bulletin the viewer shows after the end of play, as the list names it.
TEST_F(InTempDir, ListedBulletinIsTheListsFirstLineOrTheFallbackOrNoneForADamagedList) {
  EXPECT_EQ(ListedBulletin("BOURSE", "SAVED.BLT"), "SAVED.BLT");  // no list file
  platform::ReplaceFile("bourse.bul", "X.BLT\r\n9,A");            // 10 bytes: read
  EXPECT_EQ(ListedBulletin("BOURSE", "SAVED.BLT"), "X.BLT");
  // An empty first line is an answer of its own: the result is an empty name, not the fallback.
  // These 13 bytes are over the ten-byte limit, so the list does not count as damaged.
  platform::ReplaceFile("bourse.bul", "\r\n0,NO NAME\r\n");
  EXPECT_EQ(ListedBulletin("BOURSE", "SAVED.BLT"), "");
  platform::ReplaceFile("bourse.bul", "X.BLT\r\n9,");  // 9 bytes: damaged, and removed
  EXPECT_EQ(ListedBulletin("BOURSE", "SAVED.BLT"), std::nullopt);
  EXPECT_FALSE(platform::FileExists("BOURSE.BUL"));
}

TEST(ParseTopTen, ScoresNamesAndLinesWithoutAComma) {
  // The first comma splits a line, so "a,b" stays whole as a name. Blanks inside a number are
  // skipped and its fraction is dropped: " 1 2.5" gives 12. Text that is no number gives 0, and a
  // line without a comma gives 0 and an empty name. A bare line feed ends a line too.
  TopTenList list = ParseTopTen(
      "C:\\BLT\\WEEK.BLT\r\n"
      " 1500 ,Jo Trader\r\n"
      " 1 2.5,a,b\r\n"
      "no comma\r\n"
      "-7 ,Neg\n"
      "x,Not a number\r\n",
      "BOURSE");
  EXPECT_EQ(list.bulletinName, "C:\\BLT\\WEEK.BLT");
  ExpectEntries(list,
                {{1500, "Jo Trader"}, {12, "a,b"}, {0, ""}, {-7, "Neg"}, {0, "Not a number"}});
  for (size_t e = 5; e < 10; ++e) EXPECT_EQ(list.entries[e].name, "") << e;  // missing lines
  // Here an empty first line does fall back to the base name plus .BLT, unlike in ListedBulletin.
  EXPECT_EQ(ParseTopTen("\r\n\r\n\r\n\r\n\r\n", "BOURSE").bulletinName, "BOURSE.BLT");
}

TEST(UpdateTopTen, NewScoresEnterAndSort) {
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
  };
  TopTenList list = ListOf({{900, "Al"}, {500, "Bo"}, {500, "Cy"}, {100, "Di"}});
  // The callable shapes a newcomer's name before it is stored, hence EVE.
  UpdateTopTen(list, 600, "eve", upper);
  ExpectEntries(list, {{900, "Al"}, {600, "EVE"}, {500, "Bo"}, {500, "Cy"}, {100, "Di"}});
  // On the list already (any case): the latest score, higher or lower; the name stays.
  UpdateTopTen(list, 50, "AL", upper);
  // NO NAME in the sixth place proves that Al was moved and not entered a second time.
  ExpectEntries(list,
                {{600, "EVE"}, {500, "Bo"}, {500, "Cy"}, {100, "Di"}, {50, "Al"}, {0, "NO NAME"}});
  UpdateTopTen(list, 500, "Di", upper);  // ties keep their order
  ExpectEntries(list, {{600, "EVE"}, {500, "Bo"}, {500, "Cy"}, {500, "Di"}, {50, "Al"}});

  TopTenList full = ListOf({{90, "A"},
                            {80, "B"},
                            {70, "C"},
                            {60, "D"},
                            {50, "E"},
                            {40, "F"},
                            {30, "G"},
                            {20, "H"},
                            {10, "I"},
                            {5, "J"}});
  UpdateTopTen(full, 5, "K", NoCase);  // equal to entry 10: stays out
  EXPECT_EQ(full.entries[9].name, "J");
  UpdateTopTen(full, -3, "K", NoCase);
  EXPECT_EQ(full.entries[9].name, "J");
  UpdateTopTen(full, 75, "K\"id", NoCase);
  ExpectEntries(full, {{90, "A"}, {80, "B"}, {75, "K'id"}, {70, "C"}});
  EXPECT_EQ(full.entries[9].name, "I");
  // The quote becomes an apostrophe before the comparison, so K"ID matches K'id. With 1 point the
  // entry sinks below I, and J does not come back.
  UpdateTopTen(full, 1, "K\"ID", NoCase);  // found again through its stored form
  EXPECT_EQ(full.entries[9].name, "K'id");
}

// A caller in capitals with code page 437 letters (\220 É, \232 Ü, \231 Ö)
// is the entry the list holds in proper case (\202 é, \201 ü, \224 ö),
// for the score and for its date.
TEST(UpdateTopTen, ACallerInCp437CapitalsIsTheEntryInProperCase) {
  TopTenList list = ListOf({{900, "Th\202o Dupr\202-M\201ller"}, {500, "Bj\224rn"}});
  UpdateTopTen(list, 950, "BJ\231RN", NoCase);
  UpdateTopTen(list, 700, "TH\220O DUPR\220-M\232LLER", NoCase);
  ExpectEntries(list, {{950, "Bj\224rn"}, {700, "Th\202o Dupr\202-M\201ller"}, {0, "NO NAME"}});

  const std::string file = "\"TH\220O DUPR\220-M\232LLER\",\"12-14-2026\"\r\n";
  // The player who has just finished gets today's date; the others keep the one filed under their
  // name, whatever its case. A place with no line in the file gets an empty date.
  const ScoreDates dates = DatesAfterPlay(list, file, "BJ\231RN", "12-20-2026");
  EXPECT_EQ(dates[0], "12-20-2026");
  EXPECT_EQ(dates[1], "12-14-2026");
  EXPECT_EQ(dates[2], "");
}

TEST(ColourBulletinName, AddsAGToTheFileNamePart) {
  struct Case {
    const char* plain;
    const char* colour;
  } cases[] = {
      {"BOURSE.BLT", "BOURSEG.BLT"},
      {"bourse.blt", "bourseG.blt"},
      {"C:\\BLT\\TOPSCORE.BLT", "C:\\BLT\\TOPSCORG.BLT"},  // eight characters: cut to seven
      {"C:\\BLT\\TOPTENS.BLT", "C:\\BLT\\TOPTENSG.BLT"},   // seven characters: G added
      {"SCORES", "SCORESG"},
      {"C:\\TOPSCORE", "C:\\TOPSCORG"},
      {"C:\\B.LT\\TOP", "C:\\B.LT\\TOPG"},
      {"A.B.C", "AG.B.C"},
      {"LONGERNAME.BLT", "LONGERNAMEG.BLT"},
      // The directory part ends at the last slash or backslash, whichever it is.
      {"./TOPTENS.BLT", "./TOPTENSG.BLT"},
      {"/x/TOPSCORE.BLT", "/x/TOPSCORG.BLT"},
      {"../blt.d/SCORES", "../blt.d/SCORESG"},
      {"C:\\BBS/GEN\\TOPSCORE.BLT", "C:\\BBS/GEN\\TOPSCORG.BLT"},
      {"C:\\BBS\\GEN/TOPSCORE.BLT", "C:\\BBS\\GEN/TOPSCORG.BLT"},
  };
  for (const Case& c : cases) EXPECT_EQ(ColourBulletinName(c.plain), c.colour) << c.plain;
}

// A small list: two players, seven fresh entries and a negative score last.
TopTenList SmallList() {
  // The double quote in the second name must come out as an apostrophe in all three files, or it
  // would differ from the stored form.
  return ListOf({{1500, "Jo Trader"},
                 {800, "Al\"Ace"},
                 {0, "NO NAME"},
                 {0, "NO NAME"},
                 {0, "NO NAME"},
                 {0, "NO NAME"},
                 {0, "NO NAME"},
                 {0, "NO NAME"},
                 {0, "NO NAME"},
                 {-5, "Bo"}});
}

// A score of zero or more has a blank where the minus sign would stand, and a blank follows the
// number either way.
const std::string kListFile =
    "BOURSE.BLT\r\n"
    " 1500 ,Jo Trader\r\n"
    " 800 ,Al'Ace\r\n"
    " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n"
    " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n"
    "-5 ,Bo\r\n";

std::string PlainBulletin() {
  // Title of 25 characters: 27 blanks; date line of 35: 22 blanks. Names from
  // column 11 (10 for entry 10), scores in columns 57 to 66.
  std::string rule(79, '=');
  std::string out = Blanks(27) + "Bourselot! Top Ten Scores\r\n" + Blanks(22) +
                    "Last updated on 12-20-2026 at 14:05\r\n" + rule + "\r\n";
  // The blanks after the name fill the row to column 56: 10 + 13 + 33 here, 9 + 7 + 40 for entry
  // 10. The score is then set right in ten columns. The seconds of the time given are dropped in
  // the date line above.
  out += Blanks(10) + " 1. Jo Trader" + Blanks(33) + Blanks(6) + "1500\r\n";
  out += Blanks(10) + " 2. Al'Ace" + Blanks(36) + Blanks(7) + "800\r\n";
  for (char n = '3'; n <= '9'; ++n) {
    out += Blanks(10) + " " + n + ". NO NAME" + Blanks(35) + Blanks(9) + "0\r\n";
  }
  out += Blanks(9) + " 10. Bo" + Blanks(40) + Blanks(8) + "-5\r\n";
  return out + rule + "\r\n";
}

std::string ColourBulletin() {
  const std::string esc = "\x1b";
  // Byte CD is the double horizontal line in code page 437.
  std::string rule = esc + "[1;33;40m" + std::string(79, '\xCD') + "\r\n";
  std::string red = esc + "[1;31;40m", cyan = esc + "[1;36;40m";
  std::string out = esc + "[1;37;40m" + esc + "[27CBourselot! Top Ten Scores\r\n" + esc +
                    "[1;32;40m" + esc + "[22CLast updated on 12-20-2026 at 14:05\r\n" + rule;
  // ESC[nC moves the cursor right instead of printing blanks. Each row reaches column 60 before
  // its score: 11 + 13 + 36 here, 10 + 7 + 43 for entry 10, so scores end in column 70, four
  // further right than in the plain bulletin. First place is red and the rest are cyan, with the
  // colour set again before the score.
  out += red + esc + "[11C 1. Jo Trader" + red + esc + "[36C" + Blanks(6) + "1500\r\n";
  out += cyan + esc + "[11C 2. Al'Ace" + cyan + esc + "[39C" + Blanks(7) + "800\r\n";
  for (char n = '3'; n <= '9'; ++n) {
    out += cyan + esc + "[11C " + n + ". NO NAME" + cyan + esc + "[38C" + Blanks(9) + "0\r\n";
  }
  out += cyan + esc + "[10C 10. Bo" + cyan + esc + "[43C" + Blanks(8) + "-5\r\n";
  return out + rule;
}

TEST(TopTenFiles, ExactBytes) {
  TopTenList list = SmallList();
  EXPECT_EQ(FormatListFile(list), kListFile);
  EXPECT_EQ(FormatPlainBulletin(list, "Bourselot!", "12-20-2026", "14:05:09"), PlainBulletin());
  EXPECT_EQ(FormatColourBulletin(list, "Bourselot!", "12-20-2026", "14:05:09"), ColourBulletin());
}

TEST_F(InTempDir, WriteTopTenReplacesTheThreeFiles) {
  platform::ReplaceFile("bourse.blt", "old");
  // Only the list's path is passed in; the plain bulletin's name comes from the list itself, and
  // the colour one's from that.
  WriteTopTen("BOURSE.BUL", SmallList(), "Bourselot!", "12-20-2026", "14:05:09");
  EXPECT_EQ(platform::ReadFile("BOURSE.BUL"), kListFile);
  EXPECT_EQ(platform::ReadFile("bourse.blt"), PlainBulletin());
  EXPECT_EQ(platform::ReadFile("BOURSEG.BLT"), ColourBulletin());
  EXPECT_FALSE(std::filesystem::exists("BOURSE.BLT"));  // the existing spelling was kept
}

TEST_F(InTempDir, FirstFinisherOfTheWeekHeadsAFreshList) {
  // With no list file present, the score goes into a fresh list. The lambda needs a name of at
  // least two characters, as substr(2) throws on a shorter one.
  RecordTopTenScore(
      "BOURSE", 1234, "jo", [](std::string s) { return "Jo" + s.substr(2); }, "Bourselot!",
      "12-20-2026", "14:05:09");
  TopTenList list = ParseTopTen(platform::ReadFile("BOURSE.BUL"), "BOURSE");
  ExpectEntries(list, {{1234, "Jo"}, {0, "NO NAME"}, {0, "NO NAME"}});
  EXPECT_TRUE(platform::FileExists("BOURSE.BLT"));
  EXPECT_TRUE(platform::FileExists("BOURSEG.BLT"));
}

}  // namespace
}  // namespace bourse::game
