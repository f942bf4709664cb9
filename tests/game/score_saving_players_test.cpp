// The saves' players.dat, read and rewritten as a stream: what they write is
// what the entry and settling rules give over the whole table, a caller
// turned away leaves the file as it was byte for byte, and a damaged line
// anywhere in a long file stops the save with the file untouched.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/data/data_files.h"
#include "game/player_entry_rules.h"
#include "game/score_saving.h"
#include "game/scoring.h"
#include "game/startup.h"
#include "platform/dos_path.h"
#include "platform/file_replacements.h"
#include "platform/input_file.h"
#include "platform/line_reader.h"

namespace bourse::game {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToday = "12-20-2026";
constexpr int kPlayers = 20000;  // far more lines than one read of the file takes

// The test runs in a game directory of its own.
class PlayerFileSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "bourse-saves-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    for (const auto& f : fs::directory_iterator(fs::path(BOURSE_SOURCE_DIR) / "data")) {
      fs::copy_file(f.path(), dir_ / f.path().filename());
    }
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static std::string Players() { return platform::ReadFile(kPlayersDat, 1 << 24); }
  // The directory's hidden files: the temporary files a save left.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> out;
    for (const auto& f : fs::directory_iterator(dir_)) {
      if (f.path().filename().string().front() == '.') out.push_back(f.path().filename());
    }
    return out;
  }

 private:
  fs::path dir_, old_;
};

// kPlayers lines: the caller ("Jo Trader") at line `at` and, unless at is 0,
// near the end, with lines as a sysop's editor leaves them among the others:
// blank lines (kBlankLines of them), bare LF endings, unquoted texts, a
// trailing comma, cash with decimals.
constexpr int kBlankLines = kPlayers / 4999;

std::string PlayersFile(int at, const std::string& callerLine) {
  std::string text;
  for (int i = 1; i <= kPlayers; ++i) {
    if (i == at) {
      text += callerLine;
    } else if (i == kPlayers - 2 && at != 0) {
      text += "\"Jo Trader\",\"12-18-2026\",99,2\r\n";
    } else if (i % 4999 == 0) {
      text += "   \r\n";
    } else if (i % 997 == 0) {
      text += "Hand Edited " + std::to_string(i) + ",12-19-2026,12.50,1, \n";
    } else {
      text += "\"Player " + std::to_string(i) + "\",\"12-19-2026\"," + std::to_string(i) + ",1\r\n";
    }
  }
  return text;
}

// The end of play of Jo Trader, without bulletin copies.
ScoreToSave JosScore(Money score) {
  ScoreToSave save;
  save.name = "Jo Trader";
  save.score = score;
  save.today = kToday;
  save.time = "14:05:09";
  save.baseName = kBaseName;
  save.productName = kProductName;
  return save;
}

TEST_F(PlayerFileSaves, StreamedSavesWriteWhatTheRulesGiveOverTheWholeTable) {
  struct Case {
    const char* what;
    int at;  // the caller's line, 0 for none
  } cases[] = {{"caller near the start", 3}, {"caller at the end", kPlayers}, {"new caller", 0}};
  for (const Case& c : cases) {
    const std::string before = PlayersFile(c.at, "\"Jo Trader\",\"12-19-2026\",4500,3\r\n");
    platform::ReplaceFile(kPlayersDat, before);

    std::vector<PlayerRecord> table = ParsePlayers(before);
    const EntryResult expected =
        EnterPlayer(table, "Jo Trader", kToday, 3, Money::FromDollars(10000));
    const SavedEntry saved = SavePlayerEntry({"Jo Trader", kToday, 3, Money::FromDollars(10000)});
    EXPECT_EQ(saved.entry.allowed, expected.allowed) << c.what;
    EXPECT_EQ(saved.entry.index, expected.index) << c.what;
    EXPECT_EQ(saved.entry.visitCash, expected.visitCash) << c.what;
    EXPECT_EQ(saved.entry.playsLeft, expected.playsLeft) << c.what;
    EXPECT_EQ(saved.playerCount, table.size()) << c.what;
    EXPECT_EQ(Players(), FormatPlayers(table)) << c.what;

    SaveFinalScore(JosScore(Money::FromRaw(123456789)));
    SettlePlayer(table, "Jo Trader", Money::FromRaw(123456789), kToday);
    EXPECT_EQ(Players(), FormatPlayers(table)) << c.what;
    EXPECT_TRUE(Temporaries().empty()) << c.what;
  }
}

TEST_F(PlayerFileSaves, ACallerTurnedAwayLeavesTheFileByteForByte) {
  const std::string before =
      PlayersFile(kPlayers / 2, std::string("Jo Trader,") + kToday + ",4500,3\n");
  platform::ReplaceFile(kPlayersDat, before);
  const SavedEntry saved = SavePlayerEntry({"Jo Trader", kToday, 3, Money::FromDollars(10000)});
  EXPECT_FALSE(saved.entry.allowed);
  EXPECT_EQ(saved.playerCount, static_cast<size_t>(kPlayers - kBlankLines));
  EXPECT_EQ(Players(), before);
  EXPECT_TRUE(Temporaries().empty());
}

// A damaged line, wherever it stands, stops either save with its file, line
// and field, before anything is replaced.
TEST_F(PlayerFileSaves, ADamagedLineAnywhereStopsTheSaveAndNothingIsWrittenOver) {
  struct Damage {
    const char* what;
    int line;
    std::string text;
    std::string message;
  } damages[] = {
      {"first line", 1, "\"Al\",\"12-19-2026\",1OO,1\r\n",
       "players.dat line 1, cash: \"1OO\" is not a number"},
      {"last line", kPlayers, "\"Al\",\"12-19-2026\"\r\n",
       "players.dat line " + std::to_string(kPlayers) + ", cash: the field is missing"},
      {"a line too long", kPlayers - 1, "\"" + std::string(platform::kMaxLineBytes, 'A') + "\"\r\n",
       "Cannot read players.dat: line " + std::to_string(kPlayers - 1) + " is longer than " +
           std::to_string(platform::kMaxLineBytes) + " bytes"},
  };
  const std::vector<std::pair<const char*, std::function<void()>>> saves = {
      {"entry",
       [] {
         SavePlayerEntry({"Jo Trader", kToday, 3, Money::FromDollars(10000)});
       }},
      {"end of play", [] { SaveFinalScore(JosScore(Money::FromDollars(20000))); }},
  };
  const std::string highBefore = platform::ReadFile(kHighScoreDat);
  for (const Damage& d : damages) {
    const std::string before = PlayersFile(d.line, d.text);
    platform::ReplaceFile(kPlayersDat, before);
    for (const auto& [save, run] : saves) {
      try {
        run();
        ADD_FAILURE() << d.what << ", " << save << ": no error";
      } catch (const platform::Failure& f) {
        EXPECT_EQ(std::string(f.what()), d.message) << d.what << ", " << save;
      }
      EXPECT_EQ(Players(), before) << d.what << ", " << save;
      EXPECT_EQ(platform::ReadFile(kHighScoreDat), highBefore) << d.what << ", " << save;
      EXPECT_FALSE(platform::FileExists("BOURSE.BUL")) << d.what << ", " << save;
      EXPECT_TRUE(Temporaries().empty()) << d.what << ", " << save;
    }
  }
}

// A name whose record would be longer than a line the reader takes is
// refused by the writer, before anything is committed: never a players.dat
// that no later visit can read.
TEST_F(PlayerFileSaves, ARecordTooLongToReadBackIsRefusedBeforeAnythingIsWritten) {
  const std::string longName(platform::kMaxLineBytes, 'A');
  const std::string before = PlayersFile(5, "\"Al\",\"12-19-2026\",100,1\r\n");
  platform::ReplaceFile(kPlayersDat, before);
  const std::string highBefore = platform::ReadFile(kHighScoreDat);
  ScoreToSave score = JosScore(Money::FromDollars(20000));
  score.name = longName;
  const std::vector<std::pair<const char*, std::function<void()>>> saves = {
      {"entry",
       [&] {
         SavePlayerEntry({longName, kToday, 3, Money::FromDollars(10000)});
       }},
      {"end of play", [&] { SaveFinalScore(score); }},
  };
  for (const auto& [save, run] : saves) {
    try {
      run();
      ADD_FAILURE() << save << ": no error";
    } catch (const platform::Failure& f) {
      EXPECT_EQ(f.code(), platform::kOutOfStringSpace) << save;
      EXPECT_NE(std::string(f.what()).find(": a record of"), std::string::npos) << f.what();
    }
    EXPECT_EQ(Players(), before) << save;
    EXPECT_EQ(platform::ReadFile(kHighScoreDat), highBefore) << save;
    EXPECT_TRUE(Temporaries().empty()) << save;
  }
}

}  // namespace
}  // namespace bourse::game
