// One game directory shared by several copies of the door: copies that end
// their visits together lose no player and no score, and a copy killed in
// the middle of its saves leaves every file whole, holding the old or the
// new state, with nothing in the way of the next save. The copies are the
// save driver, which runs the game's real player-entry and end-of-play saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/data/data_files.h"
#include "game/top_ten.h"
#include "platform/directory_lock.h"
#include "platform/dos_path.h"
#include "platform/file_replacements.h"
#include "platform/input_file.h"
#include "platform/line_reader.h"

namespace bourse::game {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kToday = "12-20-2026";

class GameDir {
 public:
  GameDir() {
    std::string tmpl = (fs::temp_directory_path() / "bourse-nodes-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
    for (const auto& f : fs::directory_iterator(fs::path(BOURSE_SOURCE_DIR) / "data")) {
      fs::copy_file(f.path(), path_ / f.path().filename());
    }
  }
  ~GameDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }
  // Names of the hidden temporary files that replacements left behind.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> out;
    for (const auto& f : fs::directory_iterator(path_)) {
      std::string n = f.path().filename().string();
      if (n.front() == '.') out.push_back(n);
    }
    return out;
  }

 private:
  fs::path path_;
};

// One copy of the save driver running in the game directory, with a pipe to
// its standard input (closed to start it) and one from its standard output.
class Driver {
 public:
  Driver(const GameDir& dir, std::vector<std::string> args) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      dup2(in[0], 0);
      dup2(out[1], 1);
      std::vector<char*> argv{const_cast<char*>(SAVE_DRIVER)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(SAVE_DRIVER, argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toDriver_ = in[1];
    fromDriver_ = out[0];
  }
  ~Driver() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    Start();
    if (fromDriver_ >= 0) close(fromDriver_);
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Ends the driver's wait for the start.
  void Start() {
    if (toDriver_ >= 0) close(toDriver_);
    toDriver_ = -1;
  }
  // True once the driver has written a line on its standard output.
  bool WaitForLine(std::chrono::milliseconds limit) {
    pollfd p{fromDriver_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
    char buf[64];
    return read(fromDriver_, buf, sizeof buf) > 0;
  }
  void Kill() { kill(pid_, SIGKILL); }
  // The exit code (128 + signal when killed).
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int toDriver_ = -1;
  int fromDriver_ = -1;
  bool reaped_ = false;
};

int64_t Dollars(Money m) {
  return m.raw() / Money::kScale;
}

std::string CallerName(int k) {
  char name[32];
  std::snprintf(name, sizeof name, "Caller %02d", k);
  return name;
}

TEST(SeveralNodes, SixteenCopiesEndingVisitsTogetherLoseNoPlayerAndNoScore) {
  constexpr int kNodes = 16;
  constexpr int kVisits = 25;
  // Visit i of caller k scores 1000 + 100 i + k: every score differs and each
  // caller's rise, so the weekly list must end as the ten best last scores.
  auto lastScore = [](int k) { return 1000 + 100 * (kVisits - 1) + k; };
  GameDir dir;
  std::vector<std::unique_ptr<Driver>> nodes;
  for (int k = 0; k < kNodes; ++k) {
    nodes.push_back(std::make_unique<Driver>(
        dir, std::vector<std::string>{"visits", CallerName(k), std::to_string(1000 + k), "100",
                                      std::to_string(kVisits)}));
  }
  for (auto& n : nodes) n->Start();
  for (auto& n : nodes) EXPECT_EQ(n->Wait(), 0);

  const std::vector<PlayerRecord> players = ReadPlayers(dir / "players.dat");
  std::map<std::string, PlayerRecord> byName;
  for (const auto& p : players) {
    EXPECT_TRUE(byName.emplace(p.name, p).second) << p.name << " is in players.dat twice";
  }
  int lost = 0;
  for (int k = 0; k < kNodes; ++k) {
    auto found = byName.find(CallerName(k));
    const bool whole = found != byName.end() && Dollars(found->second.cash) == lastScore(k) &&
                       found->second.playsOnDate == kVisits && found->second.lastDate == kToday;
    if (!whole) ++lost;
    EXPECT_TRUE(whole) << CallerName(k) << " lost its last visit";
  }
  EXPECT_EQ(players.size(), static_cast<size_t>(kNodes));
  EXPECT_EQ(lost, 0);
  std::printf("%d nodes x %d visits: %d callers lost or stale\n", kNodes, kVisits, lost);

  const std::string listFile = platform::ReadFile(dir / "BOURSE.BUL");
  const TopTenList list = ParseTopTen(listFile, "BOURSE");
  EXPECT_EQ(FormatListFile(list), listFile);
  for (size_t e = 0; e < list.entries.size(); ++e) {
    const int k = kNodes - 1 - static_cast<int>(e);
    EXPECT_EQ(list.entries[e].name, CallerName(k)) << "entry " << e + 1;
    EXPECT_EQ(list.entries[e].score, lastScore(k)) << "entry " << e + 1;
  }
  const HighScore high = ReadHighScore(dir / "bxhighs.dat");
  EXPECT_EQ(high.name, CallerName(kNodes - 1));
  EXPECT_EQ(Dollars(high.amount), lastScore(kNodes - 1));
  EXPECT_TRUE(dir.Temporaries().empty());
}

// What the files hold after a kill, checked strictly: each parses, reads
// back to the same bytes, and holds the state before the killed save or one
// the save wrote.
struct FileState {
  int64_t playerCash = 0;
  int64_t highScore = 0;
  int32_t listScore = 0;
};

constexpr const char* kVictim = "Kill Me";

const std::vector<PlayerRecord> kBystanders = {
    {"Alice Early", "12-19-2026", Money::FromDollars(4321), 2},
    {"Bob Later", "12-20-2026", Money::FromDollars(99), 1},
};

std::vector<std::string> Lines(const std::string& path) {
  return platform::SplitLines(platform::ReadFile(path));
}

// Checks the files and returns their state; adds a failure and returns false
// when one is not whole.
bool CheckFiles(const GameDir& dir, FileState& state) {
  const std::string playersBytes = platform::ReadFile(dir / "players.dat");
  const std::vector<PlayerRecord> players = ParsePlayers(playersBytes);
  EXPECT_EQ(FormatPlayers(players), playersBytes);
  if (players.size() != 3 || players[0] != kBystanders[0] || players[2] != kBystanders[1] ||
      players[1].name != kVictim) {
    ADD_FAILURE() << "players.dat lost a record:\n" << playersBytes;
    return false;
  }
  state.playerCash = Dollars(players[1].cash);

  const std::string highBytes = platform::ReadFile(dir / "bxhighs.dat");
  const HighScore high = ParseHighScore(highBytes);
  EXPECT_EQ(FormatHighScore(high), highBytes);
  state.highScore = Dollars(high.amount);

  if (platform::FileExists(dir / "BOURSE.BUL")) {
    const std::string listBytes = platform::ReadFile(dir / "BOURSE.BUL");
    const TopTenList list = ParseTopTen(listBytes, "BOURSE");
    // Whole is as a save writes it, or as a new week starts it.
    const bool asWritten =
        FormatListFile(list) == listBytes || FreshTopTenFile("BOURSE") == listBytes;
    if (!asWritten || platform::SplitLines(listBytes).size() != 11) {
      ADD_FAILURE() << "BOURSE.BUL is not whole:\n" << listBytes;
      return false;
    }
    EXPECT_EQ(list.entries[0].name, list.entries[0].score == 0 ? "NO NAME" : kVictim);
    EXPECT_EQ(list.entries[1].name, "NO NAME");
    state.listScore = list.entries[0].score;
  }
  for (const char* bulletin : {"BOURSE.BLT", "BOURSEG.BLT"}) {
    if (!platform::FileExists(dir / bulletin)) continue;
    const std::vector<std::string> lines = Lines(dir / bulletin);
    const std::string bytes = platform::ReadFile(dir / bulletin);
    if (lines.size() != 14 || bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n" ||
        lines.back().find(bulletin[6] == 'G' ? "\xcd\xcd\xcd" : "===") == std::string::npos) {
      ADD_FAILURE() << bulletin << " is not whole";
      return false;
    }
  }
  if (platform::FileExists(dir / "bourse.html")) {
    const std::string page = platform::ReadFile(dir / "bourse.html");
    if (!page.starts_with("<!DOCTYPE html>\n") || !page.ends_with("</html>\n")) {
      ADD_FAILURE() << "bourse.html is not whole";
      return false;
    }
  }
  return true;
}

// Old or new: the value the files held before the round, or one the round's
// saves wrote (they write first, first + 1, ...).
bool OldOrNew(int64_t value, int64_t before, int64_t first) {
  return value == before || (value >= first && value < first + 1'000'000);
}

// Every file the end of play writes holds the same score: the caller's cash,
// the all-time high, the list's first entry and the bulletins' and the
// page's. Fails the test and returns false when they differ.
bool HoldOneScore(const GameDir& dir, const FileState& state) {
  if (state.playerCash != state.highScore || state.highScore != state.listScore) {
    ADD_FAILURE() << "cash " << state.playerCash << ", high " << state.highScore << ", list "
                  << state.listScore;
    return false;
  }
  if (state.listScore == 0) return true;
  const std::string line = std::to_string(state.listScore) + "\r\n";
  for (const char* bulletin : {"BOURSE.BLT", "BOURSEG.BLT"}) {
    if (platform::ReadFile(dir / bulletin).find(line) == std::string::npos) {
      ADD_FAILURE() << bulletin << " does not show " << state.listScore;
      return false;
    }
  }
  // "All-time high score: NAME, $1,234, on": the amount without its commas.
  const std::string page = platform::ReadFile(dir / "bourse.html");
  const std::string lead = std::string("All-time high score: ") + kVictim + ", $";
  const size_t at = page.find(lead);
  std::string shown;
  for (size_t i = at + lead.size(); at != std::string::npos && i < page.size() && page[i] != ' ';
       ++i) {
    if (std::isdigit(static_cast<unsigned char>(page[i]))) shown += page[i];
  }
  if (shown != std::to_string(state.highScore)) {
    ADD_FAILURE() << "bourse.html does not show " << state.highScore;
    return false;
  }
  return true;
}

// Killed at any moment of its end of play, a copy leaves a step that the
// next taker of the lock finishes or undoes: then every file is whole and
// all of them hold the old score or all the new one, and no temporary file
// or journal stays.
TEST(SeveralNodes, AKillDuringTheEndOfPlayLeavesEveryFileOldOrEveryFileNew) {
  constexpr int kRounds = 200;
  GameDir dir;
  std::vector<PlayerRecord> start = {
      kBystanders[0], {kVictim, "12-18-2026", Money(), 3}, kBystanders[1]};
  WritePlayers(start, dir / "players.dat");
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMicros(0, 40000);

  FileState before;
  int mixed = 0;
  int changedState = 0;
  std::map<platform::JournalFound, int> found;
  for (int round = 0; round < kRounds; ++round) {
    const int64_t first = 1 + int64_t{1'000'000} * (round + 1);
    Driver node(dir, {"loop", kVictim, std::to_string(first)});
    ASSERT_TRUE(node.WaitForLine(10s)) << "the driver did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    node.Kill();
    ASSERT_EQ(node.Wait(), 128 + SIGKILL) << "the driver stopped by itself";

    FileState after;
    bool whole = false;
    try {
      const platform::DirectoryLock next(dir.path().string());
      ++found[next.journalFound()];
      whole = CheckFiles(dir, after) && HoldOneScore(dir, after);
    } catch (const platform::Failure& f) {
      ADD_FAILURE() << f.what();
    }
    whole = whole && OldOrNew(after.playerCash, before.playerCash, first);
    if (!whole || !dir.Temporaries().empty() || fs::exists(dir.path() / "bourse.jnl")) {
      ++mixed;
      ADD_FAILURE() << "round " << round << " (seed " << seed << "): cash " << after.playerCash
                    << ", high " << after.highScore << ", list " << after.listScore;
      continue;
    }
    if (after.playerCash != before.playerCash) ++changedState;
    before = after;
  }
  EXPECT_EQ(mixed, 0);
  std::printf("%d kill -9 rounds: %d mixed, %d changed the state; %d steps finished, %d undone\n",
              kRounds, mixed, changedState, found[platform::JournalFound::Completed],
              found[platform::JournalFound::Undone]);
  // The kills must have landed inside the steps, before and after their commits.
  EXPECT_GT(found[platform::JournalFound::Completed], 0);
  EXPECT_GT(found[platform::JournalFound::Undone], 0);
  EXPECT_GT(changedState, 0);

  // The next visit's saves go through.
  Driver next(dir, {"visits", kVictim, "777", "1", "1"});
  next.Start();
  ASSERT_EQ(next.Wait(), 0);
  FileState last;
  ASSERT_TRUE(CheckFiles(dir, last));
  EXPECT_EQ(last.playerCash, 777);
  EXPECT_EQ(last.listScore, 777);
}

// The sysop links a bulletin into the board's directory: the replacement
// writes the file the link names, and the link stays a link.
TEST(SharedDirectory, ABulletinLinkedIntoTheBoardIsReplacedThroughTheLink) {
  GameDir dir;
  fs::create_directory(dir.path() / "board");
  platform::ReplaceFile(dir / "BOURSE.BLT", "old\r\n");
  fs::create_symlink(dir.path() / "BOURSE.BLT", dir.path() / "board" / "bourse.blt");
  platform::ReplaceFile(dir / "board/bourse.blt", "new\r\n");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "board" / "bourse.blt"));
  EXPECT_EQ(platform::ReadFile(dir / "BOURSE.BLT"), "new\r\n");
  EXPECT_TRUE(dir.Temporaries().empty());
  EXPECT_FALSE(fs::exists(dir.path() / "board" / ".bourse.blt.tmp"));
}

}  // namespace
}  // namespace bourse::game
