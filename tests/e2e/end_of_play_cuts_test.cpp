// The end of play cut short from outside, as a crash or a power failure cuts
// it: the real program with a remote caller on a socket, killed with SIGKILL
// at a random moment after the final score's Enter, or its game directory's
// file system shut down without writing its journal (a loop-mounted ext4
// image: what a power cut leaves on a disk). Each round's caller is new and
// starts with more money than the last, so a finished end of play puts it at
// the top of the list and raises the all-time high. After each cut the next
// visit starts, and at its first prompt every file of the end of play (the
// high score, the list, the bulletins, the page and their copies in
// bulletins/) holds the state before the cut or every one the new state:
// never a high score that the list does not show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_replacements.h"
#include "platform/line_reader.h"
#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"

namespace {

using namespace bourse::e2e;

// The state the end of play's files agree on: the list's first entry, or
// nothing played yet.
struct Standing {
  long long score = 0;
  std::string name;  // in capitals
  bool operator==(const Standing&) const = default;
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool Has(const fs::path& file, const std::string& text) {
  return fs::exists(file) && ReadFile(file).find(text) != std::string::npos;
}

// Reads the end of play's files and checks that they agree; a failure names
// what does not.
std::optional<Standing> AgreedStanding(const fs::path& game, std::string& why) {
  const std::vector<std::string> shown = {"BOURSE.BLT", "BOURSEG.BLT", "bourse.html"};
  const std::string high = ReadFile(game / "bxhighs.dat");
  // "NAME",amount,"date"
  const size_t nameEnd = high.find("\",");
  if (high.empty() || high[0] != '"' || nameEnd == std::string::npos) {
    why = "bxhighs.dat is not whole: " + high;
    return std::nullopt;
  }
  const Standing best{std::atoll(high.c_str() + nameEnd + 2), Upper(high.substr(1, nameEnd - 1))};
  if (!fs::exists(game / "BOURSE.BUL")) {
    for (const std::string& f : shown) {
      if (fs::exists(game / f) || fs::exists(game / "bulletins" / f)) {
        why = f + " is there without a list";
        return std::nullopt;
      }
    }
    if (best.score != 0) why = "a high score of " + high + " without a list";
    return best.score == 0 ? std::optional<Standing>(Standing{}) : std::nullopt;
  }
  const std::vector<std::string> list = bourse::platform::SplitLines(ReadFile(game / "BOURSE.BUL"));
  const size_t comma = list.size() == 11 ? list[1].find(',') : std::string::npos;
  if (comma == std::string::npos) {
    why = "BOURSE.BUL is not whole";
    return std::nullopt;
  }
  const Standing top{std::atoll(list[1].c_str()), Upper(list[1].substr(comma + 1))};
  if (!(top == best)) {
    why = "the list's first is " + list[1] + ", the high score " + high;
    return std::nullopt;
  }
  for (const std::string bulletin : {"BOURSE.BLT", "BOURSEG.BLT"}) {
    if (!Has(game / bulletin, std::to_string(top.score) + "\r\n")) {
      why = bulletin + std::string(" does not show ") + std::to_string(top.score);
      return std::nullopt;
    }
  }
  if (!Has(game / "bourse.html", "</html>\n") ||
      Upper(ReadFile(game / "bourse.html"))
              .find("<TD CLASS=\"RANK\">1</TD><TD CLASS=\"NAME\">" + top.name + "</TD>") ==
          std::string::npos) {
    why = "bourse.html is not whole or does not show " + top.name + " first";
    return std::nullopt;
  }
  for (const std::string& f : shown) {
    if (ReadFile(game / "bulletins" / f) != ReadFile(game / f)) {
      why = "bulletins/" + f + " is not the copy of " + f;
      return std::nullopt;
    }
  }
  return top;
}

// The shipped sysop.cfg with the starting money changed, and without the
// ANSI probe's wait (the rounds' callers are known to have ANSI).
std::string SysopCfgStartingWith(long long dollars) {
  std::vector<std::string> lines =
      bourse::platform::SplitLines(ReadFile(fs::path(BOURSE_SOURCE_DIR) / "data/sysop.cfg"));
  lines[4] = std::to_string(dollars);
  lines[5] = "N";
  return CrLfText(lines);
}

// A DOOR32.SYS of a caller on a socket handle.
std::string Door32For(const std::string& name, int handle) {
  return CrLfText(
      {"2", std::to_string(handle), "38400", "Test BBS", "42", name, name, "50", "60", "1", "3"});
}

// Rounds of visits in one game directory, each ended by a cut.
class CutRounds {
 public:
  CutRounds(const GameDir& game, const GameDir& node) : game_(game), node_(node) {
    // Written flushed, as a sysop's files are long before a power cut.
    bourse::platform::ReplaceFile(
        (game_.path() / "bourse.cfg").string(),
        (node_.path() / "DOOR32.SYS").string() + "\r\nTest BBS\r\nJane\r\nSysop\r\n");
  }

  // The visit of round r's caller up to its title: its start has finished
  // or undone whatever the last cut left.
  bool StartVisit(int r) {
    bourse::platform::ReplaceFile((game_.path() / "sysop.cfg").string(),
                                  SysopCfgStartingWith(Score(r)));
    SocketPair line = MakeSocketPair();
    WriteFile(node_.path() / "DOOR32.SYS", Door32For(Name(r), line.door.get()));
    caller_ = CallerOnSocket(game_, {}, line.door.get(), std::move(line.caller));
    line.door.Reset();
    const bool started = caller_->Await("to Continue");
    EXPECT_TRUE(started) << caller_->received();
    return started;
  }

  // Plays on to the final score and presses its Enter: the end of play's
  // saves begin. The door keeps the keys typed ahead for its prompts.
  bool PressTheFinalEnter() {
    const bool played = caller_->Type("\r") && caller_->Await("Days left");
    caller_->Mark();
    const bool ended = played && caller_->Type("q") && caller_->Await("Your final score is") &&
                       caller_->Await("to Continue");
    EXPECT_TRUE(ended) << caller_->received();
    return ended && caller_->Type("\r");
  }

  // Kills the program and waits for its end.
  void Kill() {
    caller_->door().Signal(SIGKILL);
    EXPECT_NE(caller_->WaitForExit(), -1);
    caller_.reset();
  }

  static long long Score(int r) { return 10000 + r; }
  static std::string Name(int r) { return "TRADER " + std::to_string(r); }

 private:
  const GameDir& game_;
  const GameDir& node_;
  std::unique_ptr<RemoteCaller> caller_;
};

// What the rounds saw.
struct Tally {
  int old = 0;       // the cut came before the commit (or the Enter was not read)
  int made = 0;      // the new score everywhere
  int journals = 0;  // a journal was there after the cut
  int mixed = 0;     // files that did not agree, or neither state
};

// Checks the state the next start leaves against the state before round r's
// cut and the state round r's end of play makes.
void CheckAfterCut(const fs::path& game, int r, Standing& before, Tally& tally) {
  std::string why;
  const std::optional<Standing> now = AgreedStanding(game, why);
  const Standing made{CutRounds::Score(r), CutRounds::Name(r)};
  if (!now || (!(*now == before) && !(*now == made))) {
    ++tally.mixed;
    ADD_FAILURE() << "round " << r << ": " << (now ? "neither the old nor the new state" : why);
    return;
  }
  ++(*now == made ? tally.made : tally.old);
  before = *now;
}

// The file system shutdown that ext4 and XFS take (FS_IOC_SHUTDOWN, which
// older kernel headers lack), and its way without writing the journal.
constexpr unsigned long kShutdown = _IOR('X', 125, uint32_t);
constexpr uint32_t kGoingDownWithoutLogFlush = 2;

// A file system on a loop-mounted image over a folder: mounted, cut like a
// power failure (shut down without its journal written), mounted again.
class LoopImage {
 public:
  static std::string Unusable() {
    if (geteuid() != 0) return "only root mounts a file system";
    if (std::system("command -v losetup >/dev/null && command -v mkfs.ext4 >/dev/null") != 0) {
      return "losetup or mkfs.ext4 (e2fsprogs) is not installed";
    }
    return {};
  }

  LoopImage(const fs::path& image, const fs::path& at) : image_(image), at_(at) {
    const std::string file = image.string();
    if (std::system(("truncate -s 64M " + file + " && mkfs.ext4 -q -F " + file + " >/dev/null 2>&1")
                        .c_str()) != 0) {
      return;
    }
    FILE* p = popen(("losetup -f --show " + file + " 2>/dev/null").c_str(), "r");
    char name[64] = {};
    if (p != nullptr) {
      if (std::fgets(name, sizeof name, p) == nullptr) name[0] = '\0';
      pclose(p);
    }
    device_ = name;
    if (!device_.empty() && device_.back() == '\n') device_.pop_back();
  }
  ~LoopImage() {
    Unmount();
    if (!device_.empty()) std::system(("losetup -d " + device_).c_str());
  }
  bool ready() const { return !device_.empty(); }

  bool Mount() {
    mounted_ = ::mount(device_.c_str(), at_.c_str(), "ext4", 0, nullptr) == 0;
    return mounted_;
  }
  void Unmount() {
    if (mounted_ && ::umount2(at_.c_str(), 0) != 0) ::umount2(at_.c_str(), MNT_DETACH);
    mounted_ = false;
  }
  // Stops the file system as a power cut does: what its journal has not
  // committed to the device is lost.
  bool Cut() {
    const int fd = ::open(at_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    uint32_t how = kGoingDownWithoutLogFlush;
    const bool cut = ::ioctl(fd, kShutdown, &how) == 0;
    ::close(fd);
    return cut;
  }

 private:
  fs::path image_;
  fs::path at_;
  std::string device_;
  bool mounted_ = false;
};

void CopyShippedFiles(const fs::path& to) {
  for (const std::string& file : ShippedFileNames()) {
    bourse::platform::ReplaceFile((to / file).string(),
                                  ReadFile(fs::path(BOURSE_SOURCE_DIR) / "data" / file));
  }
  fs::create_directory(to / "bulletins");
}

// Rounds of a shard, and the wait after the Enter before the cut: up to past
// the end of play's saves, so cuts land before, inside and after them.
constexpr int kKillRounds = 100;
constexpr int kPowerCutRounds = 50;
constexpr int kLongestWaitMicros = 40000;

// Plays rounds of visits in the game directory, each ended by `cut` a random
// moment after its final Enter, and checks what each cut left once the next
// visit has started. `cut` returns false when it could not cut.
Tally PlayCutRounds(const GameDir& game, const GameDir& node, int count,
                    const std::function<bool(CutRounds&)>& cut) {
  CutRounds rounds(game, node);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> wait(0, kLongestWaitMicros);
  Standing before;
  Tally tally;
  for (int r = 0; r <= count; ++r) {
    if (!rounds.StartVisit(r)) break;
    if (r > 0) CheckAfterCut(game.path(), r - 1, before, tally);
    if (r == count || !rounds.PressTheFinalEnter()) break;
    std::this_thread::sleep_for(std::chrono::microseconds(wait(random)));
    if (!cut(rounds)) {
      ADD_FAILURE() << "round " << r << " could not be cut";
      break;
    }
    if (fs::exists(game.path() / "bourse.jnl")) ++tally.journals;
  }
  return tally;
}

// Every round was checked and none mixed the states; the cuts landed both
// before and after the commit.
void ExpectNoneMixed(const Tally& tally, int count, const char* cuts) {
  std::printf("%d %s: %d before the commit, %d after it (%d left a journal), %d mixed\n", count,
              cuts, tally.old, tally.made, tally.journals, tally.mixed);
  EXPECT_EQ(tally.old + tally.made + tally.mixed, count);
  EXPECT_EQ(tally.mixed, 0);
  EXPECT_GT(tally.old, 0);
  EXPECT_GT(tally.made, 0);
}

class KillStorm : public ::testing::TestWithParam<int> {};

TEST_P(KillStorm, EveryFileIsOldOrEveryFileNewAfterTheNextStart) {
  GameDir game;
  GameDir node(GameDir::Contents::Nothing);
  const Tally tally = PlayCutRounds(game, node, kKillRounds, [](CutRounds& rounds) {
    rounds.Kill();
    return true;
  });
  ExpectNoneMixed(tally, kKillRounds, "kills");
  EXPECT_GT(tally.journals, 0);
}

INSTANTIATE_TEST_SUITE_P(Shard, KillStorm, ::testing::Range(0, 4));

class PowerCut : public ::testing::TestWithParam<int> {};

TEST_P(PowerCut, EveryFileIsOldOrEveryFileNewAfterTheNextStart) {
  if (const std::string why = LoopImage::Unusable(); !why.empty()) GTEST_SKIP() << why;
  GameDir game(GameDir::Contents::Nothing);
  GameDir node(GameDir::Contents::Nothing);
  LoopImage image(node.path() / "disk.img", game.path());
  if (!image.ready()) GTEST_SKIP() << "no loop device could be set up";
  ASSERT_TRUE(image.Mount());
  CopyShippedFiles(game.path());
  const Tally tally = PlayCutRounds(game, node, kPowerCutRounds, [&](CutRounds& rounds) {
    const bool cut = image.Cut();
    rounds.Kill();
    image.Unmount();
    return cut && image.Mount();
  });
  ExpectNoneMixed(tally, kPowerCutRounds, "power cuts");
  image.Unmount();
}

INSTANTIATE_TEST_SUITE_P(Shard, PowerCut, ::testing::Range(0, 4));

}  // namespace
