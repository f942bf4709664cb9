// The setup utility: its menu, the seven entries and the settings they share.
#include "tools/setup_utility.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/data/data_files.h"
#include "game/data/records.h"
#include "game/data/top_ten_file.h"
#include "platform/directory_lock.h"
#include "platform/dos_path.h"
#include "platform/file_replacements.h"
#include "platform/line_reader.h"
#include "platform/text.h"
#include "tools/game_files.h"
#include "tools/league_setup.h"

namespace bourse::tools {

namespace {

constexpr int kMenuColour = 7;
// The largest finite float, about 3.4e38; it bounds the counts and the menu selection.
constexpr double kCountLimit = std::numeric_limits<float>::max();
// Money holds ten-thousandths of a dollar in 64 bits.
constexpr double kMoneyLimit = 9.0e14;

// What one run holds: the game settings loaded at the start, which entries 2
// and 5 change and both write back whole.
struct UtilityState {
  // The console and the clock are references, so the caller's objects must outlive the state.
  ToolConsole& console;
  const platform::Clock& clock;
  game::GameConfig config;
};

// What an entry tells the menu loop to do once it returns.
enum class After { Menu, Quit };

// The pause at the end of an entry: whatever is typed is ignored.
void PressEnter(ToolConsole& console) {
  if (!console.Prompt("Press ENTER to continue.")) throw InputEnded();
}

void BlankLines(ToolConsole& console, int n) {
  for (int i = 0; i < n; ++i) console.PrintLine();
}

// The lock ends with this function, so it is already released when SaveAnswers waits for Enter.
void SaveGameConfig(const game::GameConfig& config) {
  platform::DirectoryLock lock;
  game::WriteSysopCfg(config);
}

// The end of a screen of questions on sysop.cfg: says so in colour 12,
// saves the settings answered, keeps them as the utility's and waits for
// Enter before the menu.
After SaveAnswers(UtilityState& s, const game::GameConfig& next, std::string_view saying) {
  s.console.SetColour(12);
  s.console.PrintLine(saying);
  SaveGameConfig(next);
  // Comes after the write, so a save that throws leaves the utility's settings as they were.
  s.config = next;
  PressEnter(s.console);
  return After::Menu;
}

// Writes four lines whose order matters, because they are read back by position: the drop file,
// the board's name, and the sysop's first and last name. The file is replaced only after the last
// answer, so input that ends earlier leaves the old one.
After MakeDoorConfig(UtilityState& s) {
  ToolConsole& c = s.console;
  BlankLines(c, 2);
  c.SetColour(1);
  c.PrintLine("Now setting up your configuration file!");
  BlankLines(c, 2);
  c.SetColour(15);
  c.PrintLine("Enter the complete PATH to your caller information file:");
  c.PrintLine("(DOOR.SYS, CALLINFO.BBS, etc....)");
  c.SetColour(7);
  // An empty answer keeps what the file has (when it reads).
  std::vector<std::string> current;
  try {
    if (platform::FileExists(kDoorCfg)) current = platform::ReadLines(kDoorCfg);
  } catch (const platform::Failure&) {
  }
  // Makes the list exactly four lines long, whatever was read: missing lines become empty and
  // surplus ones are dropped. The indexes 0 to 3 used below therefore exist even when the file is
  // missing or did not read.
  current.resize(4);
  const std::string dropFile = c.ReadTextOr("PATH ---> ", current[0]);
  struct Question {
    const char* heading;
    std::string answer;
  };
  std::array<Question, 3> questions = {{{"Enter your BBS Name:", {}},
                                        {"Enter the SysOp's first name:", {}},
                                        {"Enter the SysOp's last name:", {}}}};
  for (size_t i = 0; i < questions.size(); ++i) {
    Question& q = questions[i];
    c.PrintLine();
    c.SetColour(15);
    c.PrintLine(q.heading);
    c.SetColour(7);
    q.answer = c.ReadTextOr("BBS ---> ", current[i + 1]);
  }
  c.PrintLine();
  std::string bytes = dropFile + "\r\n";
  for (const Question& q : questions) bytes += q.answer + "\r\n";
  {
    // The inner block releases the lock before the pause, which can last as long as the sysop
    // likes.
    platform::DirectoryLock lock;
    platform::ReplaceFile(kDoorCfg, bytes);
  }
  PressEnter(c);
  return After::Menu;
}

// The seven lines that explain the terminal check.
constexpr std::array<const char*, 7> kAnsiCheckText = {
    "V3.0 has the ability to check the player information file to",
    "see if the caller has ANSI.SYS installed (Door.sys, Pcboard.sys, etc.).",
    "Some players may get a message saying 'ANSI.sys Must Be Installed To",
    "Play This Game -- Heading Back To BBS...', even though they have ANSI.sys",
    "installed on their computer (their communications package however does",
    "not use ANSI.sys). Leave this option set as 'Y' until you have a player",
    "complain that they can't enter the door, then you can set this as 'N'.",
};

constexpr std::array<const char*, 3> kStatusLinesText = {
    "V3.0 has the ability to TURN OFF the two line sysop display lines",
    "at the bottom of your display. Enter a Y to leave the SYSOP STATUS",
    "DISPLAY lines on or N to turn them off.",
};

void AskBulletinPaths(ToolConsole& c, game::GameConfig& next) {
  c.PrintLine();
  c.SetColour(9);
  c.PrintLine("Now setting up your SYSOP configuration file!");
  c.PrintLine();
  c.SetColour(15);
  c.PrintLine("Enter the complete PATH to your color bulletin:");
  c.SetColour(7);
  next.colourBulletinPath = c.ReadTextOr("PATH ---> ", next.colourBulletinPath);
  c.PrintLine();
  c.SetColour(15);
  c.PrintLine("Enter the complete PATH to your mono bulletin:");
  c.SetColour(7);
  next.monoBulletinPath = c.ReadTextOr("PATH ---> ", next.monoBulletinPath);
}

// The value set now is passed to the reader as text and the answer comes back as text, so a kept
// number and a typed one go through the same conversion.
void AskPlayLimits(ToolConsole& c, game::GameConfig& next) {
  c.PrintLine();
  c.SetColour(15);
  c.PrintLine("Enter how many GAME DAYS the user gets per play:");
  c.PrintLine("I recommend 30-40 per play.");
  c.SetColour(7);
  next.daysPerPlay = static_cast<game::Count>(platform::NumericValue(
      c.ReadNumberTextOr("Game Days ---> ", kCountLimit, game::NumberText(next.daysPerPlay))));
  c.PrintLine();
  c.SetColour(9);
  c.PrintLine("You must now decide how many times a player may enter the");
  c.PrintLine("door per day. ");
  c.PrintLine();
  c.SetColour(15);
  c.PrintLine("Enter how many times per a day a person may enter the door:");
  c.SetColour(7);
  next.timesPerDay = static_cast<game::Count>(platform::NumericValue(
      c.ReadNumberTextOr("TIMES/DAY --->", kCountLimit, game::NumberText(next.timesPerDay))));
  c.PrintLine();
  c.SetColour(15);
  c.PrintLine("Enter starting money (without comma's):");
  c.PrintLine("I recommend starting them with 10000.");
  c.SetColour(7);
  // Money has a limit of its own, far below the one for counts: 9.0e14 dollars are 9.0e18
  // ten-thousandths, just under the 9.22e18 that a signed 64-bit number can hold.
  next.startingMoney = game::Money::FromNumberText(
      c.ReadNumberTextOr("Starting Money --->", kMoneyLimit, game::NumberText(next.startingMoney)));
}

// A Y/N switch: its explanation, then the question.
template <size_t N>
std::string AskSwitch(ToolConsole& c, const std::array<const char*, N>& explanation,
                      const char* prompt, const std::string& current) {
  // N is deduced from the array, so the seven-line and the three-line explanation share this code.
  c.PrintLine();
  c.SetColour(9);
  for (const char* line : explanation) c.PrintLine(line);
  c.PrintLine();
  c.SetColour(7);
  return c.ReadTextOr(prompt, current);
}

void AskSwitches(ToolConsole& c, game::GameConfig& next) {
  next.ansiCheck = AskSwitch(c, kAnsiCheckText, "Use the automatic ANSI.SYS Detection (Y/N)--> ",
                             next.ansiCheck);
  next.statusLines =
      AskSwitch(c, kStatusLinesText, "Use status lines or not (Y/N)--> ", next.statusLines);
}

// Starts from the settings in use, so the stocks, which are not asked about here, are written back
// unchanged.
After MakeGameConfig(UtilityState& s) {
  ToolConsole& c = s.console;
  // Every answer is gathered first, so input that ends half-way changes nothing.
  game::GameConfig next = s.config;
  AskBulletinPaths(c, next);
  AskPlayLimits(c, next);
  AskSwitches(c, next);
  c.PrintLine();
  c.SetColour(13);
  c.PrintLine("That's it!");
  return SaveAnswers(s, next, "Saving your SYSOP.CFG file.....");
}

// Starts the game over with one placeholder player, a new log that opens with the reset line, and
// no top-ten lists. It begins at once, without asking for confirmation.
After ResetGame(UtilityState& s) {
  ToolConsole& c = s.console;
  // Read once, so the player record and the log line carry the same date.
  const platform::LocalTime now = s.clock.Now();
  const std::string today = platform::DateText(now);
  c.SetColour(kMenuColour);
  {
    platform::DirectoryLock lock;
    c.PrintLine("NOTE: This does not reset the ALLTIME HIGH SCORE!");
    c.PrintLine("Resetting player records.....");
    game::WritePlayers({game::PlaceholderPlayer(today)});
    c.PrintLine("Deleting the LOG file.....");
    // The old log has to go before AppendLogGroup runs, since that appends to a log it finds and
    // the reset line would land at the end of the old one.
    RemoveAllSpellings(game::kGameLog);
    c.PrintLine("Making new LOG.....");
    AppendLogGroup(game::LogResetLine(today, platform::TimeText(now)));
    c.PrintLine("Deleting old bulletin data.....");
    // Takes every file that starts with the base name and ends with the list extension, whatever
    // stands between; the weekly maintenance removes a single list by its name.
    RemoveMatching(game::kBaseName, game::kTopTenExtension);
  }
  PressEnter(c);
  return After::Menu;
}

// Puts NOBODY in both the all-time record and the week's best. Only the all-time record carries a
// date.
After ResetHighScores(UtilityState& s) {
  ToolConsole& c = s.console;
  const std::string today = platform::DateText(s.clock.Now());
  c.SetColour(kMenuColour);
  c.PrintLine("Resetting ALLTIME High Score.....");
  {
    platform::DirectoryLock lock;
    game::WriteHighScore({"NOBODY", game::Money(), today});
    game::WriteWeeklyBest({"NOBODY", game::Money()});
  }
  PressEnter(c);
  return After::Menu;
}

// The stock's number as the rename screens show it.
std::string StockHeading(int index, const std::string& name) {
  // Indexes count from 0 but the screens from 1, so index 0 shows as STOCK #1.
  return "STOCK #" + std::to_string(index + 1) + ": " + name;
}

// Goes over the stocks twice, names first and abbreviations second, so the headings of the second
// round already show the new names. Until SaveAnswers everything stays in next, and input that
// ends in either round changes nothing.
After RenameStocks(UtilityState& s) {
  ToolConsole& c = s.console;
  c.SetColour(9);
  BlankLines(c, 2);
  // Only N, in either case, turns back, and it does so without the pause that ends the other
  // entries.
  if (platform::Capitals(c.ReadText("Continue (Y/N)---> ")) == "N") return After::Menu;
  game::GameConfig next = s.config;
  c.ClearScreen();
  for (int i = 0; i < game::kStockCount; ++i) {
    game::StockDefinition& stock = next.stocks[static_cast<size_t>(i)];
    c.PrintLine(StockHeading(i, stock.name));
    c.PrintLine("Enter the NEW stock name: (25 characters only!)");
    c.PrintLine(" .........1.........2.....");
    // StorableName comes first, so the length is applied to the text as it will be stored. A name
    // that is kept takes the same way as a new one.
    stock.name =
        game::FixedText(game::StorableName(c.ReadTextOr(" ", stock.name)), game::kStockNameLength);
  }
  c.ClearScreen();
  c.PrintLine("Now you must enter a 3 LETTER abbreviation for each of the stocks:");
  for (int i = 0; i < game::kStockCount; ++i) {
    game::StockDefinition& stock = next.stocks[static_cast<size_t>(i)];
    c.PrintLine(StockHeading(i, stock.name));
    c.PrintLine("...");
    stock.abbrev =
        game::FixedText(game::StorableName(c.ReadTextOr("", stock.abbrev)), game::kAbbrevLength);
  }
  // Done for all stocks after the questions, so abbreviations that were kept are put in capitals
  // too.
  for (game::StockDefinition& stock : next.stocks) stock.abbrev = platform::Capitals(stock.abbrev);
  return SaveAnswers(s, next, "Saving your information.....");
}

// Gives MakeLeagueConfig the signature that the menu table needs; the pause for Enter is already
// part of it.
After MakeLeagueCfg(UtilityState& s) {
  MakeLeagueConfig(s.console);
  return After::Menu;
}

// There is nothing to save here, as each entry writes its own changes before it returns.
After Quit(UtilityState&) {
  return After::Quit;
}

// The function is a plain pointer, which lets the whole table be a constant.
struct MenuEntry {
  int row;
  const char* text;
  After (*run)(UtilityState&);
};

// The position in the table is what selects an entry, not the number in its text, so the two must
// agree: selection 6 runs the sixth row, QUIT. A new entry at the end keeps the existing numbers,
// and needs a free screen row and a larger array size.
constexpr std::array<MenuEntry, 7> kMenu = {{
    {4, "1.] Make your BOURSE.CFG file.", MakeDoorConfig},
    {5, "2.] Make your SYSOP.CFG file.", MakeGameConfig},
    {6, "3.] Reset Game.", ResetGame},
    {7, "4.] Reset High Scores.", ResetHighScores},
    {8, "5.] Rename the Stocks.", RenameStocks},
    {9, "6.] QUIT.", Quit},
    {10, "7.] Make your LEAGUE.CFG file.", MakeLeagueCfg},
}};

// Shows the menu and reads the selection; nullptr for a number that chooses nothing.
const MenuEntry* AskSelection(ToolConsole& c) {
  c.ClearScreen();
  c.SetColour(9);
  c.PrintAt(2, 24, "Bourselot SETUP Utility");
  c.SetColour(10);
  for (const MenuEntry& entry : kMenu) c.PrintAt(entry.row, 22, entry.text);
  c.SetColour(kMenuColour);
  // Printing nothing at row 12 places the prompt below the last entry, which stands in row 10.
  c.PrintAt(12, 1, "");
  const double choice = c.ReadNumber("Selection ---> ", kCountLimit);
  // The tests are made on the double, because converting one that is out of range to size_t is
  // undefined. A selection of 2.5 fails the first test, 0 and 8 fail the range, and 7 becomes
  // index 6.
  if (choice != std::floor(choice) || choice < 1 || choice > static_cast<double>(kMenu.size())) {
    return nullptr;
  }
  return &kMenu[static_cast<size_t>(choice) - 1];
}

// sysop.cfg as the run starts from it.
std::optional<game::GameConfig> LoadGameConfig(ToolConsole& console) {
  try {
    platform::DirectoryLock lock;
    return game::ReadSysopCfg();
  } catch (const platform::Failure& e) {
    console.PrintLine(std::string("Cannot read ") + game::kSysopCfg + ": " + e.what());
    return std::nullopt;
  }
}

}  // namespace

// Returns 0 after QUIT and 1 when sysop.cfg does not read. In that case the menu is not shown at
// all, since entries 2 and 5 would write back settings that were never loaded.
int RunSetupUtility(ToolConsole& console, const platform::Clock& clock) {
  std::optional<game::GameConfig> config = LoadGameConfig(console);
  if (!config) return 1;
  // The settings are moved into the state, which holds the only copy in use from here on.
  UtilityState state{console, clock, std::move(*config)};
  for (;;) {
    const MenuEntry* entry = AskSelection(console);
    // A number that chooses nothing brings the menu up again without a message.
    if (entry == nullptr) continue;
    console.ClearScreen();
    if (entry->run(state) == After::Quit) return 0;
  }
}

}  // namespace bourse::tools
