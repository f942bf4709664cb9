// The game's lasting files in their layouts: sysop.cfg, players.dat (also
// read and written as a stream of records), bxhighs.dat, bxhweek.dat and the
// lines of bourse.log. Readers throw a DataFileError naming the file, line
// and field when a file does not hold what its layout says; file-system
// failures are platform::FileError.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/records.h"
#include "platform/failure.h"
#include "platform/file_error.h"
#include "platform/file_replacements.h"
#include "platform/line_reader.h"

namespace bourse::game {

inline constexpr const char* kSysopCfg = "sysop.cfg";
inline constexpr const char* kPlayersDat = "players.dat";
inline constexpr const char* kHighScoreDat = "bxhighs.dat";
inline constexpr const char* kWeeklyBestDat = "bxhweek.dat";
inline constexpr const char* kGameLog = "bourse.log";
inline constexpr int kStockCount = 10;
inline constexpr size_t kStockNameLength = 25;
inline constexpr size_t kAbbrevLength = 3;

// A file that does not hold what its layout says. Code 62 ("Input Past End")
// for a file cut short, 13 ("Type Mismatch") for a field that is no number.
class DataFileError : public platform::Failure {
 public:
  DataFileError(int code, std::string file, int line, std::string field, std::string problem);
  const std::string& file() const { return file_; }
  int lineNumber() const { return lineNumber_; }
  const std::string& field() const { return field_; }

 private:
  std::string file_;
  int lineNumber_;
  std::string field_;
};

// One company as sysop.cfg defines it.
struct StockDefinition {
  std::string name;    // fixed text (25)
  std::string abbrev;  // fixed text (3)
  double price = 0;    // starting price in dollars, as written
};

struct GameConfig {
  std::string colourBulletinPath;
  std::string monoBulletinPath;
  Count daysPerPlay = 0;
  Count timesPerDay = 0;
  Money startingMoney;
  std::string ansiCheck;
  std::string statusLines;
  std::array<StockDefinition, kStockCount> stocks;
};

struct PlayerRecord {
  std::string name;
  std::string lastDate;
  Money cash;
  Count playsOnDate = 0;
  bool operator==(const PlayerRecord&) const = default;
};

struct HighScore {
  std::string name;
  Money amount;
  std::string date;
  bool operator==(const HighScore&) const = default;
};

struct WeeklyBest {
  std::string name;
  Money amount;
  bool operator==(const WeeklyBest&) const = default;
};

// Parsing and formatting work on file contents, so they can be tested
// without files; Read*/Write* do the file I/O (writes replace the file whole).
GameConfig ParseSysopCfg(std::string_view content, std::string_view fileName = kSysopCfg);
std::string FormatSysopCfg(const GameConfig& cfg);
GameConfig ReadSysopCfg(std::string_view path = kSysopCfg);
void WriteSysopCfg(const GameConfig& cfg, std::string_view path = kSysopCfg);

std::vector<PlayerRecord> ParsePlayers(std::string_view content,
                                       std::string_view fileName = kPlayersDat);
std::string FormatPlayers(const std::vector<PlayerRecord>& players);
std::vector<PlayerRecord> ReadPlayers(std::string_view path = kPlayersDat);
void WritePlayers(const std::vector<PlayerRecord>& players, std::string_view path = kPlayersDat);
// players.dat read as a stream, one record at a time in file order, blank
// lines skipped, each line checked against the layout as it comes (a
// DataFileError names the file, line and field): only one line and one
// record are held, however many players the file has.
class PlayerFileReader {
 public:
  explicit PlayerFileReader(std::string_view path = kPlayersDat);
  // The next record, which the caller may change; valid until the next call,
  // nullptr after the last.
  PlayerRecord* Next();

 private:
  friend class PlayerFileWriter;
  platform::LineReader lines_;
  std::string fileName_;
  PlayerRecord record_;
  std::string_view line_;  // the record's line
  bool written_ = false;   // the line stands exactly as the game writes it
};

// players.dat's replacement written as a stream, record by record, into one
// file of a set of replacements: the file is replaced when the set commits.
class PlayerFileWriter {
 public:
  explicit PlayerFileWriter(platform::FileReplacements& set, std::string_view path = kPlayersDat);
  void Write(const PlayerRecord& p);
  // The record a reader read last, left unchanged: its line is copied when
  // it stands as the game writes it (the bytes Write would give), else it is
  // written afresh.
  void Copy(const PlayerFileReader& from);

 private:
  platform::FileReplacements::File& file_;
  std::string line_;
};

// The single placeholder line that a new week and a reset start from.
PlayerRecord PlaceholderPlayer(const std::string& today);

HighScore ParseHighScore(std::string_view content, std::string_view fileName = kHighScoreDat);
std::string FormatHighScore(const HighScore& h);
HighScore ReadHighScore(std::string_view path = kHighScoreDat);
void WriteHighScore(const HighScore& h, std::string_view path = kHighScoreDat);

WeeklyBest ParseWeeklyBest(std::string_view content, std::string_view fileName = kWeeklyBestDat);
std::string FormatWeeklyBest(const WeeklyBest& w);
WeeklyBest ReadWeeklyBest(std::string_view path = kWeeklyBestDat);
void WriteWeeklyBest(const WeeklyBest& w, std::string_view path = kWeeklyBestDat);

// A name as the files can hold it: a double quote would end the field, so it
// is stored as an apostrophe.
std::string StorableName(std::string_view name);

// The log's opening line of a group: 63 equals signs.
std::string LogSeparator();
// A visit that ends without a finished play: "JOHN SMITH left at 14:07:31
// without a finished play: the caller hung up."
std::string LogLeftLine(std::string_view name, std::string_view time, std::string_view how);
// "Bourselot RESET on " + date + " at " + time
std::string LogResetLine(std::string_view date, std::string_view time);

}  // namespace bourse::game
