/*
 * Checks that the game's data files are written byte for byte in their layout and are read back as
 * equal records. SampleConfig supplies the configuration that tests format to text, alter by
 * single lines and parse again. The text tests need no disk; the file tests work inside a TempDir
 * or read the shipped files under kShipped. Bad input runs through tables of cases, where each
 * DataFileError is compared by code, line number and field.
 */
#include "game/data/data_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "platform/dos_path.h"
#include "platform/file_error.h"
#include "platform/folders.h"
#include "platform/input_file.h"
#include "platform/line_reader.h"
#include "platform/text.h"

namespace bourse::game {
namespace {

namespace fs = std::filesystem;

// Ends in a slash because the tests append bare file names to it. BOURSE_SOURCE_DIR has to come
// from the build as a string literal.
const std::string kShipped = std::string(BOURSE_SOURCE_DIR) + "/data/";

// Owns a fresh directory for one test and removes it with all its contents when the object goes
// out of scope, so files of one run can't be found by the next.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "bourse-data-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it is given the writable buffer of a local string
    // and not a literal.
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
  }
  // An empty name gives the directory itself with a trailing slash, the form passed to
  // ListDirectory below.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Builds a configuration in which each stock differs, so a mixed-up order shows. Stock i, from 0,
// is "Company i+1" with the abbreviation "Ci" and the price 10 + 5 * i; the last is thus "Company
// 10", "C9 ", 55.
GameConfig SampleConfig() {
  GameConfig cfg;
  cfg.colourBulletinPath = "C:\\BBS\\BLT\\BOURSEG.BLT";
  cfg.monoBulletinPath = "C:\\BBS\\BLT\\BOURSE.BLT";
  cfg.daysPerPlay = 30;
  cfg.timesPerDay = 3;
  cfg.startingMoney = Money::FromDollars(10000);
  cfg.ansiCheck = "Y";
  // Lower case on purpose beside the capital Y above: the round trip must keep the case as it was
  // given.
  cfg.statusLines = "n";
  for (int i = 0; i < kStockCount; ++i) {
    auto& s = cfg.stocks[static_cast<size_t>(i)];
    // Names and abbreviations go through FixedText because parsing gives them back at full width;
    // unpadded ones would not compare equal.
    s.name = FixedText(std::string("Company ").append(std::to_string(i + 1)), kStockNameLength);
    s.abbrev = FixedText(std::string("C").append(std::to_string(i)), kAbbrevLength);
    s.price = 10 + 5 * i;
  }
  // The first stock replaces its generated values, so its price is 35 and not 10.
  cfg.stocks[0].name = FixedText("Acme Mining", kStockNameLength);
  cfg.stocks[0].abbrev = "ACM";
  cfg.stocks[0].price = 35;
  return cfg;
}

// Formats, parses and formats again. The 17 lines are seven settings followed by ten stocks, so
// stock i from 0 stands at lines[7 + i].
TEST(SysopCfg, WritesTheLayoutAndReadsItBack) {
  const GameConfig cfg = SampleConfig();
  const std::string text = FormatSysopCfg(cfg);
  const auto lines = platform::SplitLines(text);
  ASSERT_EQ(lines.size(), 17u);
  // The settings stand one to a line, unquoted and ended by CR LF, with whole dollars written
  // without decimals.
  const std::string head =
      "C:\\BBS\\BLT\\BOURSEG.BLT\r\nC:\\BBS\\BLT\\BOURSE.BLT\r\n30\r\n3\r\n10000\r\nY\r\nn\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // The name field is 25 wide: the 11 characters of "Acme Mining" and 14 spaces, kept inside the
  // quotes.
  EXPECT_EQ(lines[7], "\"Acme Mining" + std::string(14, ' ') + "\",\"ACM\",35");
  EXPECT_TRUE(platform::EndsWith(text, "\"C9 \",55\r\n"));

  const GameConfig back = ParseSysopCfg(text);
  EXPECT_EQ(back.colourBulletinPath, cfg.colourBulletinPath);
  EXPECT_EQ(back.monoBulletinPath, cfg.monoBulletinPath);
  EXPECT_EQ(back.daysPerPlay, 30);
  EXPECT_EQ(back.timesPerDay, 3);
  EXPECT_EQ(back.startingMoney, cfg.startingMoney);
  EXPECT_EQ(back.ansiCheck, "Y");
  EXPECT_EQ(back.statusLines, "n");
  for (size_t i = 0; i < back.stocks.size(); ++i) {
    EXPECT_EQ(back.stocks[i].name, cfg.stocks[i].name);
    EXPECT_EQ(back.stocks[i].abbrev, cfg.stocks[i].abbrev);
    EXPECT_EQ(back.stocks[i].price, cfg.stocks[i].price);
  }
  // Comparing the text again also catches a difference in a field that the checks above leave out.
  EXPECT_EQ(FormatSysopCfg(back), text);
}

// Parsing must bring texts to their field widths whatever was typed, since the rest of the code is
// given fixed-width names.
TEST(SysopCfg, HandEditedStockLinesAreFittedToTheirFields) {
  std::string text = FormatSysopCfg(SampleConfig());
  auto lines = platform::SplitLines(text);
  // A name of 30 characters is cut to its first 25, and the four letters "acme" to "acm" with
  // their case kept.
  lines[7] = "\"A company named with thirty ch\",\"acme\",35";
  // Unquoted texts lose the spaces around them and are then padded: "Short Name" gets 15 spaces
  // and "XY" one. The price may have a fraction.
  lines[8] = "Short Name , XY , 12.5";
  std::string edited;
  // Lines are joined with a bare LF, so this also covers a file saved without CR.
  for (const auto& l : lines) edited += l + "\n";
  const GameConfig cfg = ParseSysopCfg(edited);
  EXPECT_EQ(cfg.stocks[0].name, "A company named with thir");
  EXPECT_EQ(cfg.stocks[0].abbrev, "acm");
  EXPECT_EQ(cfg.stocks[1].name, "Short Name" + std::string(15, ' '));
  EXPECT_EQ(cfg.stocks[1].abbrev, "XY ");
  EXPECT_EQ(cfg.stocks[1].price, 12.5);
}

// Covers the order name, date, cash, plays. Money holds 10000 raw units to the dollar, so the raw
// 125000 is written as 12.5.
TEST(Players, LinesInTheRecordSyntax) {
  const std::vector<PlayerRecord> players = {
      {"Jo Trader", "12-20-2026", Money::FromDollars(1250), 2},
      {"Ann O'Hara", "12-19-2026", Money::FromRaw(125000), 1},
      PlaceholderPlayer("12-20-2026"),
  };
  const std::string text = FormatPlayers(players);
  EXPECT_EQ(text,
            "\"Jo Trader\",\"12-20-2026\",1250,2\r\n"
            "\"Ann O'Hara\",\"12-19-2026\",12.5,1\r\n"
            "\"Nobody\",\"12-20-2026\",0,0\r\n");
  EXPECT_EQ(ParsePlayers(text), players);
  // An empty file is a valid list of no players, unlike the one-record score files, where empty
  // text is an error.
  EXPECT_TRUE(ParsePlayers("").empty());
  EXPECT_EQ(FormatPlayers({}), "");
  // Blank lines, unquoted hand-edited texts and a trailing comma.
  const auto edited = ParsePlayers("\r\nJo Trader,12-20-2026,1250,2, \r\n  \r\n");
  // Blank lines make no records, and a trailing comma with only a space after it is not counted as
  // an extra field.
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0], players[0]);
}

// Runs the count through values whose text is easily got wrong: negative zero, a fraction, and
// seven digits against eight. The writer also takes -2, although the parser refuses a negative
// count.
TEST(Players, VisitCountsWrittenAsNumberTextWritesThem) {
  for (Count plays : {0.0f, -0.0f, 3.0f, -2.0f, 9999999.0f, 10000000.0f, 2.5f, 123456789.0f}) {
    const std::string line = FormatPlayers({{"Jo", "12-20-2026", Money(), plays}});
    EXPECT_EQ(line, "\"Jo\",\"12-20-2026\",0," + NumberText(plays) + "\r\n") << plays;
  }
  // Lines ended by a bare LF, and a last line without an end.
  const auto players = ParsePlayers("\"A\",\"12-20-2026\",1,1\n\"B\",\"12-19-2026\",2,2");
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[1], (PlayerRecord{"B", "12-19-2026", Money::FromDollars(2), 2}));
}

// Double quotes delimit the texts in these files, so a name's own ones become single quotes before
// it is stored.
TEST(Players, TheNamesTheFilesCanHold) {
  EXPECT_EQ(StorableName("Jo \"Ace\" Trader"), "Jo 'Ace' Trader");
  EXPECT_EQ(StorableName("Plain"), "Plain");
}

// The high score puts the amount before the date, the reverse of a player line; the weekly best
// has no date at all.
TEST(HighScores, RecordLinesBothWays) {
  const HighScore h{"Jo Trader", Money::FromDollars(123456), "12-20-2026"};
  EXPECT_EQ(FormatHighScore(h), "\"Jo Trader\",123456,\"12-20-2026\"\r\n");
  EXPECT_EQ(ParseHighScore(FormatHighScore(h)), h);
  const WeeklyBest w{"NOBODY", Money()};
  EXPECT_EQ(FormatWeeklyBest(w), "\"NOBODY\",0\r\n");
  EXPECT_EQ(ParseWeeklyBest(FormatWeeklyBest(w)), w);
}

// One faulty input and the error it must raise. The line counts from 1, and the field is the name
// that the error reports, not the text found there.
struct BadFile {
  const char* what;
  std::function<void()> parse;
  int code;
  int line;
  std::string field;
};

// Three codes are told apart: 62 when the text ends before a field, 13 when a field holds
// something unacceptable or stands past the last one, and 6 when a number is too large for its
// type.
TEST(DataFileError, NamesTheFileLineAndField) {
  auto cfgLines = platform::SplitLines(FormatSysopCfg(SampleConfig()));
  // Puts back the first count lines with CR LF; a count below the number of lines gives a file cut
  // short.
  auto join = [](const std::vector<std::string>& lines, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < lines.size(); ++i) out += lines[i] + "\r\n";
    return out;
  };
  const std::string nineLines = join(cfgLines, 9);
  auto badDays = cfgLines;
  badDays[2] = "thirty";
  auto noPrice = cfgLines;
  noPrice[16] = "\"Company 10               \",\"C9 \"";
  auto hugePrice = cfgLines;
  // 1e15 dollars are 1e19 raw units, more than the 9.22e18 that a signed 64-bit integer holds.
  hugePrice[7] = "\"Company 1                \",\"C0 \",1e15";
  auto emptyMoney = cfgLines;
  // An empty line counts as a missing field, code 62, whereas an empty quoted text in a number's
  // place is code 13.
  emptyMoney[4] = "";

  // The cash 922337203685478 lies just past the range: times 10000 it exceeds the largest 64-bit
  // value by 4193. The lambdas that capture by reference are run below while the edited line lists
  // still exist.
  const BadFile cases[] = {
      {"sysop.cfg cut short", [&] { ParseSysopCfg(nineLines); }, 62, 10, "stock 3 name"},
      {"days no number", [&] { ParseSysopCfg(join(badDays, 17)); }, 13, 3, "daysPerPlay"},
      {"price missing", [&] { ParseSysopCfg(join(noPrice, 17)); }, 62, 17, "stock 10 price"},
      {"price past money's range", [&] { ParseSysopCfg(join(hugePrice, 17)); }, 6, 8,
       "stock 1 price"},
      {"empty money line", [&] { ParseSysopCfg(join(emptyMoney, 17)); }, 62, 5, "startingMoney"},
      {"player field missing",
       [] { ParsePlayers("\"A\",\"12-20-2026\",1,1\r\n\"Jo\",\"12-20-2026\",1250\r\n"); }, 62, 2,
       "playsOnDate"},
      {"player cash no number", [] { ParsePlayers("\"Jo\",\"12-20-2026\",abc,2\r\n"); }, 13, 1,
       "cash"},
      {"player quoted number", [] { ParsePlayers("\"Jo\",\"12-20-2026\",\"\",2\r\n"); }, 13, 1,
       "cash"},
      {"player cash past money's range",
       [] { ParsePlayers("\"Jo\",\"12-20-2026\",922337203685478,2\r\n"); }, 6, 1, "cash"},
      {"bxhweek.dat amount past money's range", [] { ParseWeeklyBest("\"Jo\",1e300\r\n"); }, 6, 1,
       "amount"},
      {"empty bxhighs.dat", [] { ParseHighScore(""); }, 62, 1, "name"},
      {"bxhighs.dat no date", [] { ParseHighScore("\"Jo\",5\r\n"); }, 62, 1, "date"},
      {"bxhweek.dat no amount", [] { ParseWeeklyBest("\"Jo\"\r\n"); }, 62, 1, "amount"},
      {"bxhweek.dat bad amount", [] { ParseWeeklyBest("\"Jo\",12x\r\n"); }, 13, 1, "amount"},
      // A negative count would give plays or days that were never granted.
      {"player plays below 0", [] { ParsePlayers("\"Jo\",\"12-20-2026\",1250,-1\r\n"); }, 13, 1,
       "playsOnDate"},
      {"player plays -0.5", [] { ParsePlayers("\"Jo\",\"12-20-2026\",1250,-.5\r\n"); }, 13, 1,
       "playsOnDate"},
      {"sysop.cfg plays a day below 0",
       [&] {
         auto lines = cfgLines;
         lines[3] = "-3";
         ParseSysopCfg(join(lines, 17));
       },
       13, 4, "timesPerDay"},
      // A field past the record's last would be lost when the file is written back.
      {"two players typed on one line",
       [] { ParsePlayers("\"Jo\",\"12-20-2026\",1250,2,\"Ann\",\"12-20-2026\",5,1\r\n"); }, 13, 1,
       "after playsOnDate"},
      {"bxhighs.dat field too many", [] { ParseHighScore("\"Jo\",5,\"12-20-2026\",7\r\n"); }, 13, 1,
       "after date"},
      {"sysop.cfg days with more",
       [&] {
         auto lines = cfgLines;
         lines[2] = "30,5";
         ParseSysopCfg(join(lines, 17));
       },
       13, 3, "after daysPerPlay"},
  };
  for (const auto& c : cases) {
    try {
      c.parse();
      // Records the failure and goes on, so one case that raises nothing doesn't hide the results
      // of those after it.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const DataFileError& e) {
      EXPECT_EQ(e.code(), c.code) << c.what;
      EXPECT_EQ(e.lineNumber(), c.line) << c.what;
      EXPECT_EQ(e.field(), c.field) << c.what;
      const std::string message = e.what();
      EXPECT_NE(message.find(e.file()), std::string::npos) << message;
      EXPECT_NE(message.find("line " + std::to_string(c.line)), std::string::npos) << message;
      EXPECT_NE(message.find(c.field), std::string::npos) << message;
    }
  }
  // A path passed to the parser must be the one the error names. The line has only a name, so the
  // second field, lastDate, is the first one missing.
  try {
    ParsePlayers("\"Jo\"\r\n", "C:\\GAME\\PLAYERS.DAT");
    ADD_FAILURE() << "no error";
  } catch (const DataFileError& e) {
    EXPECT_EQ(e.file(), "C:\\GAME\\PLAYERS.DAT");
    EXPECT_EQ(e.field(), "lastDate");
  }
}

// A number past what a double holds is no number the file can be written
// back with: the same error as a sum past money's range, at its field.
TEST(DataFileError, ANumberPastADoublesRangeIsPastTheRangeOfItsField) {
  auto cfgLines = platform::SplitLines(FormatSysopCfg(SampleConfig()));
  auto cfgWith = [&](size_t index, const std::string& line) {
    auto lines = cfgLines;
    lines[index] = line;
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
  };
  // The wording follows the field's type: sums and stock prices speak of money, while plays and
  // days speak of a number.
  const std::string money = "is past the range of money";
  const std::string number = "is past the range of a number";
  // The problem quotes the number just as it was typed, so "-1E999" keeps its sign and capital,
  // and "1d999" shows that D is taken as an exponent mark too.
  struct Case {
    std::function<void()> parse;
    int line;
    std::string field;
    std::string problem;
  } cases[] = {
      {[] { ParsePlayers("\"Jo\",\"12-20-2026\",1e999,2\r\n"); }, 1, "cash", "\"1e999\" " + money},
      {[] { ParsePlayers("\"A\",\"12-20-2026\",1,1\r\n\"Jo\",\"12-20-2026\",-1E999,2\r\n"); }, 2,
       "cash", "\"-1E999\" " + money},
      {[] { ParsePlayers("\"Jo\",\"12-20-2026\",5,1d999\r\n"); }, 1, "playsOnDate",
       "\"1d999\" " + number},
      // Beyond what a count holds, though a double would hold it.
      {[] { ParsePlayers("\"Jo\",\"12-20-2026\",5,1e39\r\n"); }, 1, "playsOnDate",
       "\"1e39\" " + number},
      {[] { ParseHighScore("\"Ann\",1e999,\"12-20-2026\"\r\n"); }, 1, "amount",
       "\"1e999\" " + money},
      {[] { ParseWeeklyBest("\"Ann\",1e999\r\n"); }, 1, "amount", "\"1e999\" " + money},
      {[&] { ParseSysopCfg(cfgWith(2, "1e999")); }, 3, "daysPerPlay", "\"1e999\" " + number},
      {[&] { ParseSysopCfg(cfgWith(4, "1e999")); }, 5, "startingMoney", "\"1e999\" " + money},
      {[&] { ParseSysopCfg(cfgWith(7, "\"Company 1                \",\"C0 \",1e999")); }, 8,
       "stock 1 price", "\"1e999\" " + money},
  };
  for (const auto& c : cases) {
    try {
      c.parse();
      ADD_FAILURE() << c.field << ": no error";
    } catch (const DataFileError& e) {
      EXPECT_EQ(e.code(), platform::kOverflow) << e.what();
      EXPECT_EQ(e.lineNumber(), c.line) << e.what();
      EXPECT_EQ(e.field(), c.field) << e.what();
      // Only the end is compared, since the file and line stand before it in the message.
      EXPECT_TRUE(platform::EndsWith(e.what(), c.field + ": " + c.problem)) << e.what();
    }
  }
}

// Takes each kind of file through a real write and read, with names in differing case reaching the
// same file.
TEST(DataFiles, WritesReplaceTheFilesAndReadBack) {
  TempDir dir;
  const std::vector<PlayerRecord> players = {{"Jo", "12-20-2026", Money::FromDollars(7), 1}};
  WritePlayers(players, dir / "players.dat");
  WritePlayers(players, dir / "PLAYERS.DAT");  // the same file, found without regard to case
  // One entry proves that the second write replaced the first, that the first spelling of the name
  // stayed, and that no helper file was left behind.
  EXPECT_EQ(platform::ListDirectory(dir / ""), (std::vector<std::string>{"players.dat"}));
  EXPECT_EQ(platform::ReadFile(dir / "players.dat"), "\"Jo\",\"12-20-2026\",7,1\r\n");
  EXPECT_EQ(ReadPlayers(dir / "Players.Dat"), players);

  WriteSysopCfg(SampleConfig(), dir / "sysop.cfg");
  EXPECT_EQ(ReadSysopCfg(dir / "SYSOP.CFG").stocks[0].abbrev, "ACM");
  const HighScore h{"NOBODY", Money(), "12-20-2026"};
  WriteHighScore(h, dir / "bxhighs.dat");
  EXPECT_EQ(ReadHighScore(dir / "bxhighs.dat"), h);
  const WeeklyBest w{"Jo", Money::FromDollars(99)};
  WriteWeeklyBest(w, dir / "bxhweek.dat");
  EXPECT_EQ(ReadWeeklyBest(dir / "bxhweek.dat"), w);
  // A file that is not there raises FileError from the platform layer; DataFileError is for
  // contents that can't be parsed.
  EXPECT_THROW(ReadHighScore(dir / "none.dat"), platform::FileError);
}

// Guards the files in the data directory. A change to their values or spacing, or to the
// formatters, must keep both sides in step.
TEST(ShippedDataFiles, ReadAsTheirLayoutsSayAndAreWrittenTheSameWay) {
  const GameConfig cfg = ReadSysopCfg(kShipped + "sysop.cfg");
  EXPECT_EQ(cfg.daysPerPlay, 30);
  EXPECT_EQ(cfg.timesPerDay, 3);
  EXPECT_EQ(cfg.startingMoney, Money::FromDollars(10000));
  // Capitals lets the shipped answer be in either case.
  EXPECT_EQ(platform::Capitals(cfg.ansiCheck), "Y");
  EXPECT_EQ(platform::Capitals(cfg.statusLines), "Y");
  EXPECT_FALSE(cfg.colourBulletinPath.empty());
  EXPECT_NE(cfg.colourBulletinPath, cfg.monoBulletinPath);
  for (const auto& s : cfg.stocks) {
    EXPECT_NE(platform::Trim(s.name), "");
    EXPECT_EQ(platform::Trim(s.abbrev).size(), 3u) << s.abbrev;
    EXPECT_GE(s.price, 10);
    EXPECT_LE(s.price, 80);
    // The cast drops any fraction, so equality means a price in whole dollars.
    EXPECT_EQ(s.price, static_cast<int>(s.price));
  }
  // The shipped text must equal the writer's output to the byte, so padding and line ends count as
  // well.
  EXPECT_EQ(FormatSysopCfg(cfg), platform::ReadFile(kShipped + "sysop.cfg"));

  // The game ships with no players: the file is there but has zero bytes.
  EXPECT_EQ(platform::FileSize(kShipped + "players.dat"), 0);
  EXPECT_TRUE(ReadPlayers(kShipped + "players.dat").empty());

  const HighScore h = ReadHighScore(kShipped + "bxhighs.dat");
  EXPECT_EQ(h.name, "NOBODY");
  EXPECT_EQ(h.amount, Money());
  EXPECT_EQ(FormatHighScore(h), platform::ReadFile(kShipped + "bxhighs.dat"));
  const WeeklyBest w = ReadWeeklyBest(kShipped + "bxhweek.dat");
  EXPECT_EQ(w.name, "NOBODY");
  EXPECT_EQ(FormatWeeklyBest(w), platform::ReadFile(kShipped + "bxhweek.dat"));
}

}  // namespace
}  // namespace bourse::game
