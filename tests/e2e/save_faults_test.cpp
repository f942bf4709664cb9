// The real program's saves when the disk fails them, and when the caller
// hangs up during the end of play. Faults are injected with strace into the
// writes of players.dat's temporary file and into the renames: the sysop's
// screen shows the error trap's message, LINTEL.ERR gets the trap's line and
// the file's own, and players.dat keeps what it held; a rename that fails
// once the end of play's journal has committed leaves the rest of the step
// to the next start, which finishes it. A hang-up right after
// the final score's Enter still saves the score before the visit ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"

namespace {

using namespace bourse::e2e;

// The door's local visit (bourse LOCAL) on the sysop's terminal, started
// under the given command prefix (strace and its options) when there is one.
class LocalVisit {
 public:
  LocalVisit(const GameDir& dir, const std::vector<std::string>& tracer)
      : door_(dir, Start(tracer, term_.slave())) {}
  bool Await(const std::string& text, std::chrono::milliseconds limit = 15s) {
    return term_.WaitFor(
        [&](const bourse::platform::ScreenModel&) {
          return term_.received().find(text, mark_) != std::string::npos;
        },
        limit);
  }
  // From now on Await looks only at what the door sends next.
  void Mark() { mark_ = term_.received().size(); }
  // Reads until the door has sent nothing for a while: the screen is drawn
  // and the door waits at its prompt.
  void AwaitQuiet() { term_.Settle(); }
  void Type(const std::string& keys) { ASSERT_TRUE(term_.Send(keys)); }
  // The exit code, or -1 when the door still runs after the limit; keeps
  // reading the terminal meanwhile so the door never blocks on it.
  int WaitForExit(std::chrono::milliseconds limit) { return term_.WaitForExit(door_, limit); }
  const std::string& seen() const { return term_.received(); }

 private:
  static DoorStart Start(const std::vector<std::string>& tracer, int terminal) {
    // The leak checker of a sanitizer build cannot run under a tracer.
    const char* asan = std::getenv("ASAN_OPTIONS");
    DoorStart start{.args = {"LOCAL"},
                    .env = {"TERM=xterm",
                            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0"},
                    .controllingTerminal = terminal};
    if (!tracer.empty()) {
      start.program = tracer.front();
      start.args.assign(tracer.begin() + 1, tracer.end());
      start.args.insert(start.args.end(), {BOURSE_BINARY, "LOCAL"});
    }
    return start;
  }
  SysopTerminal term_;
  size_t mark_ = 0;
  Door door_;
};

bool StraceWorks() {
  return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

// The save a fault hits and what it is.
enum class Save { Entry, EndOfPlay };
struct Fault {
  const char* name;
  Save save;
  const char* syscall;  // "write" (into players.dat's temporary file) or "rename"
  const char* error;
  int code;
  const char* message;
};

const Fault kFaults[] = {
    {"DiskFullAtEntry", Save::Entry, "write", "ENOSPC", 61, "Disk Full"},
    {"DiskFullAtEndOfPlay", Save::EndOfPlay, "write", "ENOSPC", 61, "Disk Full"},
    {"WriteIoErrorAtEntry", Save::Entry, "write", "EIO", 57, "Device I/O Error"},
    {"WriteIoErrorAtEndOfPlay", Save::EndOfPlay, "write", "EIO", 57, "Device I/O Error"},
    {"RenameIoErrorAtEntry", Save::Entry, "rename", "EIO", 57, "Device I/O Error"},
    {"RenameIoErrorAtEndOfPlay", Save::EndOfPlay, "rename", "EIO", 57, "Device I/O Error"},
};

// The strace options that fail the given save: players.dat is the first
// file each save replaces, and each of its saves writes it in one call, so
// the entry's is the first write into the temporary file and the first
// rename of the visit, the end of play's the second.
std::vector<std::string> StraceFor(const Fault& f, const GameDir& dir) {
  const std::string when = f.save == Save::Entry ? "1" : "2";
  std::vector<std::string> c = {"strace", "-f", "-o", "/dev/null"};
  if (std::string(f.syscall) == "write") {
    c.insert(c.end(), {"-P", (dir.path() / ".players.dat.tmp").string()});
  }
  c.insert(c.end(), {"-e", std::string("trace=") + f.syscall, "-e",
                     std::string("inject=") + f.syscall + ":error=" + f.error + ":when=" + when});
  return c;
}

const std::string kPlayersBefore =
    "\"Jo Trader\",\"12-19-2026\",777,2\r\n\"SysOp\",\"12-19-2026\",5000,1\r\n";

class SaveFault : public ::testing::TestWithParam<Fault> {};

TEST_P(SaveFault, ShowsTheTrapsMessageAndLeavesPlayersDatAsItWas) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is not installed or cannot trace here";
  const Fault& f = GetParam();
  GameDir dir;
  WriteFile(dir.path() / "players.dat", kPlayersBefore);
  const std::string highBefore = ReadFile(dir.path() / "bxhighs.dat");
  LocalVisit visit(dir, StraceFor(f, dir));

  std::string expected = kPlayersBefore;
  if (f.save == Save::EndOfPlay) {
    ASSERT_TRUE(visit.Await("to Continue")) << visit.seen();
    expected = ReadFile(dir.path() / "players.dat");  // as the entry wrote it
    ASSERT_NE(expected, kPlayersBefore);
    visit.Type("\r");
    ASSERT_TRUE(visit.Await("Days left")) << visit.seen();
    visit.AwaitQuiet();
    visit.Mark();
    visit.Type("q");
    // The final score and its Enter prompt.
    ASSERT_TRUE(visit.Await("to Continue")) << visit.seen();
    visit.Type("\r");
  }
  ASSERT_TRUE(visit.Await(f.message)) << visit.seen();
  visit.Type(" ");
  // The entry's save comes before the game's first screen: a visit that
  // could not start. The end of play's comes after the caller has played.
  EXPECT_EQ(visit.WaitForExit(15s), f.save == Save::Entry ? 1 : 0) << visit.seen();

  EXPECT_EQ(ReadFile(dir.path() / "players.dat"), expected);
  EXPECT_EQ(ReadFile(dir.path() / "bxhighs.dat"), highBefore);
  const std::string log = ReadFile(dir.path() / "LINTEL.ERR");
  EXPECT_NE(log.find("ERROR #  " + std::to_string(f.code) + "  in Line"), std::string::npos) << log;
  EXPECT_NE(log.find("Lintel: Cannot"), std::string::npos) << log;
  EXPECT_NE(log.find("players.dat"), std::string::npos) << log;
  const bool committed = f.save == Save::EndOfPlay && std::string(f.syscall) == "rename";
  EXPECT_EQ(fs::exists(dir.path() / ".players.dat.tmp"), committed);
  if (!committed) return;
  // The end of play's files were all written and its journal committed when
  // the rename failed: the next start finishes the step before it reads
  // anything, so the score is in every file together.
  EXPECT_TRUE(fs::exists(dir.path() / "bourse.jnl"));
  LocalVisit next(dir, {});
  ASSERT_TRUE(next.Await("to Continue")) << next.seen();
  EXPECT_FALSE(fs::exists(dir.path() / "bourse.jnl"));
  EXPECT_FALSE(fs::exists(dir.path() / ".players.dat.tmp"));
  EXPECT_NE(ReadFile(dir.path() / "bxhighs.dat"), highBefore);
  EXPECT_NE(ReadFile(dir.path() / "BOURSE.BUL").find("Sysop"), std::string::npos);
  EXPECT_NE(ReadFile(dir.path() / "bxhighs.dat").find("SysOp"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Injected, SaveFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A players.dat that a sysop's typing broke: the visit stops at the entry
// with the file, line and field on the sysop's screen and in LINTEL.ERR, and
// the file stays as it was.
TEST(DamagedPlayers, StopTheVisitAndAreNotWrittenOver) {
  GameDir dir;
  const std::string typed =
      "\"Jo Trader\",\"12-19-2026\",777,2\r\n\"SysOp\",\"12-19-2026\",5OOO,1\r\n";
  WriteFile(dir.path() / "players.dat", typed);
  LocalVisit visit(dir, {});
  ASSERT_TRUE(visit.Await("Type Mismatch")) << visit.seen();
  ASSERT_TRUE(visit.Await("line 2, cash")) << visit.seen();
  visit.Type(" ");
  EXPECT_EQ(visit.WaitForExit(15s), 1) << "a visit that could not start";
  EXPECT_EQ(ReadFile(dir.path() / "players.dat"), typed);
  const std::string log = ReadFile(dir.path() / "LINTEL.ERR");
  EXPECT_NE(log.find("ERROR #  13  in Line"), std::string::npos) << log;
  EXPECT_NE(log.find("players.dat line 2, cash: \"5OOO\" is not a number"), std::string::npos)
      << log;
}

// A remote caller on a socket (DOOR32.SYS names it), played up to the
// final score's Enter prompt. players.dat holds the caller from another day
// with $5,000; the visit starts with the starting money, $10,000, and the
// caller ends it at once, so the final score is $10,000.
class RemoteEndOfPlay {
 public:
  void PlayToTheFinalScore() {
    SocketPair line = MakeSocketPair();
    dir_.UseDropFile("DOOR32.SYS", Door32SysText("2", std::to_string(line.door.get())));
    WriteFile(dir_.path() / "players.dat", kBefore);
    caller_ = CallerOnSocket(dir_, {}, line.door.get(), std::move(line.caller));
    line.door.Reset();
    ASSERT_TRUE(caller_->Await("to Continue")) << caller_->received();
    ASSERT_TRUE(caller_->Type("\r"));
    ASSERT_TRUE(caller_->Await("Days left")) << caller_->received();
    caller_->Settle();
    caller_->Mark();
    ASSERT_TRUE(caller_->Type("q"));
    ASSERT_TRUE(caller_->Await("Your final score is")) << caller_->received();
    ASSERT_TRUE(caller_->Await("to Continue")) << caller_->received();
    caller_->Settle();
  }
  // The Enter, and the hang-up as soon as the door has taken it (it clears
  // the prompt's line): the door is then at its saves.
  void PressEnterAndHangUp() {
    caller_->Mark();
    ASSERT_TRUE(caller_->Type("\r"));
    ASSERT_TRUE(caller_->Await("[0K")) << caller_->received();
    HangUp();
  }
  void HangUp() { caller_->HangUp(); }
  int WaitForExit() { return caller_->WaitForExit(); }
  std::string Players() const { return ReadFile(dir_.path() / "players.dat"); }
  std::string File(const std::string& name) const { return ReadFile(dir_.path() / name); }
  bool Exists(const std::string& name) const { return fs::exists(dir_.path() / name); }

  static constexpr const char* kBefore = "\"JOHN SMITH\",\"12-19-2026\",5000,1\r\n";

 private:
  GameDir dir_;
  std::unique_ptr<RemoteCaller> caller_;
};

TEST(HangUpDuringTheEndOfPlay, RightAfterTheEnterTheScoreIsSavedBeforeTheVisitEnds) {
  RemoteEndOfPlay visit;
  ASSERT_NO_FATAL_FAILURE(visit.PlayToTheFinalScore());
  ASSERT_NO_FATAL_FAILURE(visit.PressEnterAndHangUp());
  EXPECT_EQ(visit.WaitForExit(), 0);
  const std::string players = visit.Players();
  EXPECT_EQ(players.rfind("\"JOHN SMITH\",\"", 0), 0u) << players;
  EXPECT_NE(players.find("\",10000,1\r\n"), std::string::npos) << players;
  EXPECT_NE(visit.File("BOURSE.BUL").find(" 10000 ,John Smith\r\n"), std::string::npos);
  EXPECT_NE(visit.File("bourse.log").find("Play ended at"), std::string::npos);
  EXPECT_FALSE(visit.Exists("LINTEL.ERR")) << visit.File("LINTEL.ERR");
}

TEST(HangUpDuringTheEndOfPlay, AtThePromptBeforeTheEnterTheVisitEndsWithThePreviousCash) {
  RemoteEndOfPlay visit;
  ASSERT_NO_FATAL_FAILURE(visit.PlayToTheFinalScore());
  visit.HangUp();
  EXPECT_EQ(visit.WaitForExit(), 0);
  const std::string players = visit.Players();
  EXPECT_NE(players.find("\",5000,1\r\n"), std::string::npos) << players;
  EXPECT_FALSE(visit.Exists("BOURSE.BUL"));
}

}  // namespace
