/*
 * Drives the UTILITY tool from its menu to its exit, with a whole session of typed answers as
 * input, and checks the exit code, the printed text and the bytes of the files it leaves. Before
 * each test the fixture puts a sysop.cfg and two score files into a fresh directory, and the tool
 * runs there under a fixed clock. Expected files are put together from shared pieces (settings,
 * stock lines, separator), and expected screens from the plain menu and the text of an entry. A
 * session normally ends with answer 6; an entry that finishes with "Press ENTER to continue."
 * needs one more empty line before the next menu answer.
 */
#include "tools/setup_utility.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tool_test_support.h"

namespace bourse::tools {
namespace {

using tooltest::kTuesday;
using tooltest::Occurrences;

// No name may be longer than 25 characters, because StockLine pads up to that width.
const char* const kNames[10] = {"Acme Mining", "Blue Sky Air", "Cobalt Steel", "Delta Foods",
                                "Echo Radio",  "Fox Textiles", "Granite Bank", "Harbor Ships",
                                "Iron Rail",   "Jade Gems"};
const char* const kAbbrevs[10] = {"ACM", "BSA", "COS", "DLF", "ECR",
                                  "FXT", "GRB", "HBS", "IRR", "JDG"};

// Gives one stock line as sysop.cfg holds it, the name filled with blanks to 25 characters. A
// longer name would make 25 - name.size() wrap around and the string constructor throw. The
// abbreviation is not padded, so the caller passes all three characters.
std::string StockLine(const std::string& name, const std::string& abbrev,
                      const std::string& price) {
  return "\"" + name + std::string(25 - name.size(), ' ') + "\",\"" + abbrev + "\"," + price +
         "\r\n";
}

// The ten stocks with prices 35 to 44; the price differs per line, so a stock written in the wrong
// place shows up.
std::string Stocks() {
  std::string s;
  for (int i = 0; i < 10; ++i) s += StockLine(kNames[i], kAbbrevs[i], std::to_string(35 + i));
  return s;
}

// The seven lines that stand before the stocks: two bulletin paths, game days per play, entries
// per day, starting money and two Y/N options.
const std::string kSettings =
    "C:\\BBS\\BLT\\BOURSEG.BLT\r\nC:\\BBS\\BLT\\BOURSE.BLT\r\n30\r\n3\r\n10000\r\nY\r\nY\r\n";
// Built at start-up from kSettings, so it must stay below it: such constants are set up in the
// order they stand in the file.
const std::string kSysopCfg = kSettings + Stocks();
const std::string kHighs = "\"Ann Lee\",99000,\"11-02-2026\"\r\n";
const std::string kWeek = "\"Jo Trader\",52000\r\n";
const std::string kSeparator = std::string(63, '=') + "\r\n";

// The menu as plain lines, from the clearing of the screen to the prompt.
const std::string kPlainMenu =
    "\n"
    "                       Bourselot SETUP Utility\n"
    "\n"
    "                     1.] Make your BOURSE.CFG file.\n"
    "                     2.] Make your SYSOP.CFG file.\n"
    "                     3.] Reset Game.\n"
    "                     4.] Reset High Scores.\n"
    "                     5.] Rename the Stocks.\n"
    "                     6.] QUIT.\n"
    "                     7.] Make your LEAGUE.CFG file.\n"
    "\n"
    "Selection ---> \n";

// Answers to entry 2, in order.
const std::string kEntry2Answers =
    "D:\\BLT\\COLOR.BLT\n D:\\BLT\\MONO.BLT \n12.5\n2\n2500.5\ny\nN\n";
// What the answers above must become: blanks around a path are gone, 2500.5 and the small y stay
// as typed, and each line ends in CR LF.
const std::string kEntry2Settings =
    "D:\\BLT\\COLOR.BLT\r\nD:\\BLT\\MONO.BLT\r\n12.5\r\n2\r\n2500.5\r\ny\r\nN\r\n";

class SetupUtilityTest : public tooltest::GameDirTest {
 protected:
  // The base class goes first because the files are written by relative name and must land in the
  // test's own directory.
  void SetUp() override {
    tooltest::GameDirTest::SetUp();
    Write("sysop.cfg", kSysopCfg);
    Write("bxhighs.dat", kHighs);
    Write("bxhweek.dat", kWeek);
  }
  // Runs with neither terminal output nor echo, so output has no escape sequences. The clock
  // stands at 12-22-2026 14:05:09, the date and time that reset files must show.
  static Run Utility(const std::string& input) { return RunMode("UTILITY", input, kTuesday); }
};

TEST_F(SetupUtilityTest, QuitRightAwayShowsTheMenuOnly) {
  Run run = Utility("6\n");
  EXPECT_EQ(run.code, 0);
  // The text ends in a line break after the prompt although nothing echoed the Enter, because the
  // console ends the line itself when the input has no echo.
  EXPECT_EQ(run.output, kPlainMenu);
  EXPECT_EQ(Read("sysop.cfg"), kSysopCfg);
}

TEST_F(SetupUtilityTest, MenuOnATerminalIsPositionedAndColoured) {
  // With echo on, the typed Enter is taken to have moved the cursor, so no line break follows the
  // prompt in the expected bytes. The closing sequences clear the screen and then restore the
  // normal colours.
  Run run = RunMode("UTILITY", "6\n", kTuesday, {.terminalOutput = true, .echoedInput = true});
  EXPECT_EQ(run.output,
            "\x1b[2J\x1b[H"
            "\x1b[1;34;40m\x1b[2;24HBourselot SETUP Utility"
            "\x1b[1;32;40m"
            "\x1b[4;22H1.] Make your BOURSE.CFG file."
            "\x1b[5;22H2.] Make your SYSOP.CFG file."
            "\x1b[6;22H3.] Reset Game."
            "\x1b[7;22H4.] Reset High Scores."
            "\x1b[8;22H5.] Rename the Stocks."
            "\x1b[9;22H6.] QUIT."
            "\x1b[10;22H7.] Make your LEAGUE.CFG file."
            "\x1b[0;37;40m\x1b[12;1HSelection ---> "
            "\x1b[2J\x1b[H\x1b[0m");
}

TEST_F(SetupUtilityTest, MenuAnswersThatChooseNothingShowTheMenuAgain) {
  // 8, 0 and 2.5 are numbers but no entries, so each brings a new menu, which makes four with the
  // first. abc is no number, so the console refuses it and repeats only the prompt.
  Run run = Utility("8\n0\n2.5\nabc\n6\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output, kPlainMenu + kPlainMenu + kPlainMenu + kPlainMenu +
                            "?Redo from start\nSelection ---> \n");
  EXPECT_EQ(Read("sysop.cfg"), kSysopCfg);
}

TEST_F(SetupUtilityTest, EntrySevenWritesAPrivateLeagueCfgAndNeverShowsTheKey) {
  const std::string answers =
      "Test League\n21:1/100\nHub BBS\n21:1/100\nNEW\n/var/spool/ftn/outb\n"
      "/var/spool/ftn/inb\n\n21:1/101 One BBS\n21:1/102 Two BBS\n\n\n";
  Run run = Utility("7\n" + answers + "6\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.output.find("league.cfg is written"), std::string::npos) << run.output;
  const std::string cfg = Read("league.cfg");
  // The leading line break ties the match to the start of a line. The searched text is 7
  // characters long with that break, so the value starts at key + 7.
  const size_t key = cfg.find("\nkey = ");
  ASSERT_NE(key, std::string::npos) << cfg;
  const std::string value = cfg.substr(key + 7, 64);
  EXPECT_EQ(run.output.find(value), std::string::npos) << "the key was shown";
  EXPECT_NE(cfg.find("member = 21:1/102 Two BBS\n"), std::string::npos) << cfg;
  // None of the answers names a flavour, so this value is the tool's own default.
  EXPECT_NE(cfg.find("flavour = normal\n"), std::string::npos) << cfg;
  struct stat st {};
  ASSERT_EQ(stat("league.cfg", &st), 0);
  // The mask leaves only the permission bits. 0600 lets the owner alone read and write the file,
  // which matters because the key is in it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Run again with every answer empty: the settings, the key too, stay; a
  // wrong answer writes nothing and says what is wrong.
  Run again = Utility("7\n\n\n\n\n\n\n\n\n\n\n6\n");
  EXPECT_EQ(Read("league.cfg"), cfg) << again.output;
  Run wrong = Utility("7\n\n21:1\n\n\n\n\n\n\n\n\n6\n");
  EXPECT_NE(wrong.output.find("Not written: address is no address"), std::string::npos)
      << wrong.output;
  EXPECT_EQ(Read("league.cfg"), cfg);
}

TEST_F(SetupUtilityTest, EntryOneWritesTheDoorConfiguration) {
  // The path loses its outer blanks, and the quotes let "Smith, Jr" keep its comma without being
  // stored themselves. The empty line before 6 answers "Press ENTER to continue."
  Run run = Utility("1\n  C:\\PCB\\PCBOARD.SYS \nThe Board\n\"Smith, Jr\"\nSysop\n\n6\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Read("bourse.cfg"), "C:\\PCB\\PCBOARD.SYS\r\nThe Board\r\nSmith, Jr\r\nSysop\r\n");
  EXPECT_EQ(run.output, kPlainMenu +
                            "\n\nNow setting up your configuration file!\n\n\n"
                            "Enter the complete PATH to your caller information file:\n"
                            "(DOOR.SYS, CALLINFO.BBS, etc....)\n"
                            "PATH ---> \n"
                            "\nEnter your BBS Name:\nBBS ---> \n"
                            "\nEnter the SysOp's first name:\nBBS ---> \n"
                            "\nEnter the SysOp's last name:\nBBS ---> \n"
                            "\nPress ENTER to continue.\n" +
                            kPlainMenu);
}

TEST_F(SetupUtilityTest, EntryTwoWritesTheGameConfiguration) {
  // The extra line break is the Enter that entry 2 waits for after saving; without it the 6 would
  // be taken there and the menu would meet the end of input.
  Run run = Utility("2\n" + kEntry2Answers + "\n6\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Read("sysop.cfg"), kEntry2Settings + Stocks());
  const std::string expected =
      "\nNow setting up your SYSOP configuration file!\n\n"
      "Enter the complete PATH to your color bulletin:\nPATH ---> \n"
      "\nEnter the complete PATH to your mono bulletin:\nPATH ---> \n"
      "\nEnter how many GAME DAYS the user gets per play:\nI recommend 30-40 per play.\n"
      "Game Days ---> \n"
      "\nYou must now decide how many times a player may enter the\ndoor per day. \n\n"
      "Enter how many times per a day a person may enter the door:\nTIMES/DAY --->\n"
      "\nEnter starting money (without comma's):\nI recommend starting them with 10000.\n"
      "Starting Money --->\n"
      "\nV3.0 has the ability to check the player information file to\n"
      "see if the caller has ANSI.SYS installed (Door.sys, Pcboard.sys, etc.).\n"
      "Some players may get a message saying 'ANSI.sys Must Be Installed To\n"
      "Play This Game -- Heading Back To BBS...', even though they have ANSI.sys\n"
      "installed on their computer (their communications package however does\n"
      "not use ANSI.sys). Leave this option set as 'Y' until you have a player\n"
      "complain that they can't enter the door, then you can set this as 'N'.\n"
      "\nUse the automatic ANSI.SYS Detection (Y/N)--> \n"
      "\nV3.0 has the ability to TURN OFF the two line sysop display lines\n"
      "at the bottom of your display. Enter a Y to leave the SYSOP STATUS\n"
      "DISPLAY lines on or N to turn them off.\n"
      "\nUse status lines or not (Y/N)--> \n"
      "\nThat's it!\nSaving your SYSOP.CFG file.....\nPress ENTER to continue.\n";
  EXPECT_EQ(run.output, kPlainMenu + expected + kPlainMenu);
}

TEST_F(SetupUtilityTest, EntryTwoRefusesNumbersThatAreNone) {
  // abc and 1,5 are both refused at the Game Days question, which is asked until 40 arrives; the
  // later answers then still meet their own questions. Hence two refusals and a file with 40 in
  // third place.
  Run run = Utility("2\nA\nB\nabc\n1,5\n40\n3\n10000\nY\nY\n\n6\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Occurrences(run.output, "Game Days ---> \n?Redo from start\n"), 2u);
  EXPECT_EQ(Read("sysop.cfg"), "A\r\nB\r\n40\r\n3\r\n10000\r\nY\r\nY\r\n" + Stocks());
}

TEST_F(SetupUtilityTest, EntryThreeResetsTheGame) {
  // The names below mark the limits of the deletion: in any letter case, a name that begins with
  // bourse and ends in .bul goes. BOURSE.BLX has another ending and XBOURSE.BUL another beginning,
  // so both must stay.
  Write("players.dat", "\"Jo Trader\",\"12-20-2026\",5000,2\r\n");
  Write("bourse.log", kSeparator + "old line\r\n");
  Write("BOURSE.BUL", "BOURSE.BLT\r\n");
  Write("bourse2.bul", "x");
  Write("Bourse_old.Bul", "x");
  Write("bourse.blt", "plain");
  Write("BOURSE.BLX", "kept");
  Write("XBOURSE.BUL", "kept");
  Run run = Utility("3\n\n6\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Read("players.dat"), "\"Nobody\",\"12-22-2026\",0,0\r\n");
  // The old line is gone and the log starts afresh with the separator, so the file is replaced and
  // not added to.
  EXPECT_EQ(Read("bourse.log"), kSeparator + "Bourselot RESET on 12-22-2026 at 14:05:09\r\n");
  for (const char* gone : {"BOURSE.BUL", "bourse2.bul", "Bourse_old.Bul"}) {
    EXPECT_FALSE(Exists(gone)) << gone;
  }
  EXPECT_EQ(Read("bourse.blt"), "plain");
  EXPECT_EQ(Read("BOURSE.BLX"), "kept");
  EXPECT_EQ(Read("XBOURSE.BUL"), "kept");
  // A game reset leaves the scores and the settings alone; the scores have their own entry, 4.
  EXPECT_EQ(Read("bxhighs.dat"), kHighs);
  EXPECT_EQ(Read("bxhweek.dat"), kWeek);
  EXPECT_EQ(Read("sysop.cfg"), kSysopCfg);
  EXPECT_EQ(run.output, kPlainMenu +
                            "NOTE: This does not reset the ALLTIME HIGH SCORE!\n"
                            "Resetting player records.....\nDeleting the LOG file.....\n"
                            "Making new LOG.....\nDeleting old bulletin data.....\n"
                            "Press ENTER to continue.\n" +
                            kPlainMenu);
}

TEST_F(SetupUtilityTest, EntryFourResetsBothHighScores) {
  Run run = Utility("4\n\n6\n");
  EXPECT_EQ(run.code, 0);
  // The first score file carries the date of the reset and the second has no date field. Both are
  // reset although the printed line speaks only of the ALLTIME score.
  EXPECT_EQ(Read("bxhighs.dat"), "\"NOBODY\",0,\"12-22-2026\"\r\n");
  EXPECT_EQ(Read("bxhweek.dat"), "\"NOBODY\",0\r\n");
  EXPECT_EQ(
      run.output,
      kPlainMenu + "Resetting ALLTIME High Score.....\nPress ENTER to continue.\n" + kPlainMenu);
}

// Answers to entry 5 that rename every stock: the first with 30 characters
// (after a refused answer with a comma), abbreviations in small letters and of one letter.
std::string RenameAnswers() {
  // The y answers the Continue question. The refused name does not use up a stock, so the 30
  // letters still go to stock 1 and "Company 1" to stock 2.
  std::string input =
      "y\nNew Name, Refused\n" + std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd") + "\n";
  for (int i = 1; i < 10; ++i) input += "Company " + std::to_string(i) + "\n";
  input += "abc\nq\n";
  for (int i = 2; i < 10; ++i) input += kAbbrevs[i] + std::string("\n");
  return input;
}

// The file that RenameAnswers must lead to: the 30 letters are cut after the 25th, Y, abc becomes
// ABC, and q becomes Q with two blanks to fill three places. Prices stay with their position, 35
// to 44.
std::string RenamedStocks() {
  std::string s = StockLine("ABCDEFGHIJKLMNOPQRSTUVWXY", "ABC", "35");
  s += StockLine("Company 1", "Q  ", "36");
  for (int i = 2; i < 10; ++i) {
    s += StockLine("Company " + std::to_string(i), kAbbrevs[i], std::to_string(35 + i));
  }
  return s;
}

TEST_F(SetupUtilityTest, EntryFiveRenamesTheStocks) {
  Run run = Utility("5\n" + RenameAnswers() + "\n6\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Read("sysop.cfg"), kSettings + RenamedStocks());
  // The lines holding a single blank are the prompt itself: once for the name with the comma, then
  // again after the refusal. The question's heading is not repeated.
  EXPECT_NE(run.output.find("Continue (Y/N)---> \n"
                            "STOCK #1: Acme Mining              \n"
                            "Enter the NEW stock name: (25 characters only!)\n"
                            " .........1.........2.....\n"
                            " \n?Redo from start\n \n"
                            "STOCK #2: Blue Sky Air             \n"),
            std::string::npos)
      << run.output;
  // Abbreviations are asked only after all the names, and the headings already show the new names,
  // cut or padded to 25 characters.
  EXPECT_NE(run.output.find("Now you must enter a 3 LETTER abbreviation for each of the stocks:\n"
                            "STOCK #1: ABCDEFGHIJKLMNOPQRSTUVWXY\n...\n\n"
                            "STOCK #2: Company 1                \n...\n\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("STOCK #10: Company 9                \n...\n\n"
                            "Saving your information.....\nPress ENTER to continue.\n"),
            std::string::npos)
      << run.output;
}

// Enter alone keeps what the file has, at every question of entries 1, 2
// and 5; a quoted "" empties a text.
TEST_F(SetupUtilityTest, AnEmptyAnswerKeepsTheCurrentValue) {
  Write("bourse.cfg", "C:\\BBS\\DOOR.SYS\r\nThe Board\r\nJane\r\nSysop\r\n");
  // In entry 2 the first path is kept, the quoted "" empties the second, and six empty lines cover
  // the five other settings and the closing Enter. The 20 empty lines in entry 5 are ten names and
  // ten abbreviations.
  Run run = Utility("1\n\nNew Board\n\n\n\n2\n\n\"\"\n\n\n\n\n\n\n5\ny\n" + std::string(20, '\n') +
                    "\n6\n");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(Read("bourse.cfg"), "C:\\BBS\\DOOR.SYS\r\nNew Board\r\nJane\r\nSysop\r\n");
  EXPECT_EQ(Read("sysop.cfg"),
            "C:\\BBS\\BLT\\BOURSEG.BLT\r\n\r\n30\r\n3\r\n10000\r\nY\r\nY\r\n" + Stocks());
  EXPECT_EQ(run.output.find("Redo"), std::string::npos) << run.output;
}

// Both entries write sysop.cfg, each changing its own part. The second in a session must therefore
// build on what the first saved and not on the values from the start of the run; the next test
// checks the other order.
TEST_F(SetupUtilityTest, EntryTwoThenEntryFiveKeepsBoth) {
  Run run = Utility("2\n" + kEntry2Answers + "\n5\n" + RenameAnswers() + "\n6\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Read("sysop.cfg"), kEntry2Settings + RenamedStocks());
}

TEST_F(SetupUtilityTest, EntryFiveThenEntryTwoKeepsBoth) {
  Run run = Utility("5\n" + RenameAnswers() + "\n2\n" + kEntry2Answers + "\n6\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Read("sysop.cfg"), kEntry2Settings + RenamedStocks());
}

TEST_F(SetupUtilityTest, AnsweringNToContinueChangesNothing) {
  // The last form shows that blanks around the answer do not count. No Enter is asked for after a
  // refusal, so 6 follows at once.
  for (const char* no : {"n", "N", " n "}) {
    Run run = Utility(std::string("5\n") + no + "\n6\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.output, kPlainMenu + "\n\nContinue (Y/N)---> \n" + kPlainMenu) << no;
    EXPECT_EQ(Read("sysop.cfg"), kSysopCfg) << no;
  }
}

TEST_F(SetupUtilityTest, EndOfInputHalfWayWritesNothing) {
  // The 150 characters of the third case end right after COS, the third abbreviation, with no line
  // break. That last piece still counts as an answer, and the input ends at the fourth question.
  const std::string partial[] = {
      "2\nA\nB\n40\n",                         // entry 2 before its last answer
      "5\ny\nOne\nTwo\n",                      // entry 5 among the names
      "5\n" + RenameAnswers().substr(0, 150),  // entry 5 among the abbreviations
      "1\nC:\\DOOR.SYS\nBoard\n",              // entry 1 before its last answer
      "",                                      // at the menu
  };
  for (const std::string& input : partial) {
    Run run = Utility(input);
    // Closing the input is an ordinary way to end the tool, so the code is 0 here too.
    EXPECT_EQ(run.code, 0) << input;
    EXPECT_EQ(Read("sysop.cfg"), kSysopCfg) << input;
    EXPECT_FALSE(Exists("bourse.cfg")) << input;
  }
}

// The installed sysop.cfg, with every setting and stock typed again as it
// stands, is written back byte for byte.
TEST_F(SetupUtilityTest, RetypingTheInstalledSettingsKeepsTheFile) {
  const std::string installed = Read(std::string(BOURSE_SOURCE_DIR) + "/data/sysop.cfg");
  Write("sysop.cfg", installed);
  std::vector<std::string> lines;
  // Collects the lines without their CR LF; text after the last CR LF would not be counted. Seven
  // settings and ten stocks make the 17 expected below.
  for (size_t p = 0, e; (e = installed.find("\r\n", p)) != std::string::npos; p = e + 2) {
    lines.push_back(installed.substr(p, e - p));
  }
  ASSERT_EQ(lines.size(), 17u);
  std::string input = "2\n";
  for (int i = 0; i < 7; ++i) input += lines[i] + "\n";
  input += "\n5\ny\n";
  // The name starts after the opening quote and fills 25 places. It is typed in quotes so that its
  // trailing blanks, or a comma, survive the parsing.
  for (int i = 7; i < 17; ++i) input += '"' + lines[i].substr(1, 25) + "\"\n";
  // Offset 29 is the opening quote, 25 characters of name, the closing quote, the comma and the
  // next quote: 1 + 25 + 1 + 1 + 1.
  for (int i = 7; i < 17; ++i) input += lines[i].substr(29, 3) + "\n";
  input += "\n6\n";
  ASSERT_EQ(Utility(input).code, 0);
  EXPECT_EQ(Read("sysop.cfg"), installed);
}

TEST_F(SetupUtilityTest, AMissingOrShortSysopCfgEndsTheRun) {
  std::filesystem::remove("sysop.cfg");
  Run missing = Utility("6\n");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.output.find("sysop.cfg"), std::string::npos) << missing.output;
  // The file is checked before the menu appears, so no entry can be chosen without valid settings.
  EXPECT_EQ(missing.output.find("Selection"), std::string::npos);
  EXPECT_FALSE(Exists("sysop.cfg"));

  // One stock instead of ten: a file that stops early is refused like a missing one.
  Write("sysop.cfg", kSettings + StockLine("Acme Mining", "ACM", "35"));
  Run shortFile = Utility("6\n");
  EXPECT_EQ(shortFile.code, 1);
  EXPECT_NE(shortFile.output.find("sysop.cfg"), std::string::npos) << shortFile.output;
  EXPECT_EQ(shortFile.output.find("Selection"), std::string::npos);
}

}  // namespace
}  // namespace bourse::tools
