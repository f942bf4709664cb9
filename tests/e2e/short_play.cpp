// The short play and its two sides: the sysop's terminal and a caller on
// standard I/O.
#include "tests/e2e/short_play.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/e2e/status_figures.h"
#include "tests/support/pty_pair.h"

namespace bourse::e2e {
namespace {

// Awaits each text in turn, failing the test at the first one not seen.
bool AwaitAll(PlaySide& side, std::initializer_list<const char*> texts) {
  // The first miss stops the walk, since later texts would each wait out their own limit too.
  for (const char* text : texts) {
    if (!side.Await(text)) {
      ADD_FAILURE() << "never saw \"" << text << "\":\n" << side.Seen();
      return false;
    }
  }
  return true;
}

}  // namespace

// Returns -1 at the first step that fails. A text not seen is already recorded as a test failure
// by AwaitAll, but a failed Type is not, so callers should still check the exit code.
int PlayShort(PlaySide& side, const ShortPlay& play) {
  if (!play.titleSeen && !AwaitAll(side, {"to Continue"})) return -1;
  if (!side.Type("\r") || !AwaitAll(side, {"Days left"})) return -1;
  side.Settle();
  if (play.viewHighScores) {
    if (!side.Type("v") || !AwaitAll(side, {"to Continue"}) || !side.Type("\r")) return -1;
    if (!AwaitAll(side, {"Days left"})) return -1;
    side.Settle();
  }
  // The order matters: a RemoteCaller's Await moves past each match, so this "to Continue" must be
  // the one after the final score.
  if (!side.Type("q") || !AwaitAll(side, {"Your final score is", "to Continue"})) return -1;
  if (!side.Type("\r") || !AwaitAll(side, {"Top Ten List?"})) return -1;
  if (!side.Type(play.seeTopTen ? "y" : "n")) return -1;
  if (play.seeTopTen && (!AwaitAll(side, {"to Continue"}) || !side.Type("\r"))) return -1;
  return side.WaitForExit();
}

// ---- LocalSysop

LocalSysop::LocalSysop(const GameDir& dir, const std::string& seed)
    : door_(dir, {.args = {"LOCAL"},
                  .env = SysopEnvironment(seed),
                  .controllingTerminal = term_.slave()}) {}

bool LocalSysop::Await(const std::string& text) {
  // The visible cursor is part of the condition, so text drawn before the door shows its cursor
  // does not count yet.
  return term_.WaitFor(
      [&](const platform::ScreenModel& s) { return s.CursorVisible() && ScreenHolds(s, text); });
}

// The local keyboard keeps the keys typed ahead for the prompt to take.
void LocalSysop::Settle() {}

// ---- RemoteCaller

RemoteCaller::RemoteCaller(const GameDir& dir, std::vector<std::string> env) {
  int in[2], out[2];
  // On failure door_ stays null, which WaitForExit answers with -1.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipes";
    return;
  }
  // The door's ends belong to these locals and close on return. A copy of out[1] kept here would
  // stop fromDoor_ from ever reaching its end.
  platform::UniqueFd doorIn(in[0]), doorOut(out[1]);
  toDoor_.Reset(in[1]);
  fromDoor_.Reset(out[0]);
  env.push_back("BOURSE_COM1=stdio");
  door_ =
      std::make_unique<Door>(dir, DoorStart{.env = env, .in = doorIn.get(), .out = doorOut.get()});
}

RemoteCaller::RemoteCaller(std::unique_ptr<Door> door, platform::UniqueFd toDoor,
                           platform::UniqueFd fromDoor)
    : toDoor_(std::move(toDoor)), fromDoor_(std::move(fromDoor)), door_(std::move(door)) {}

RemoteCaller::~RemoteCaller() = default;

// Both descriptors must go: they may be duplicates of one socket or pty master, and the door sees
// the hang-up only when the last is closed.
void RemoteCaller::HangUp() {
  toDoor_.Reset();
  fromDoor_.Reset();
}

bool RemoteCaller::ReadSome(std::chrono::milliseconds limit) {
  if (!ReadArrived(fromDoor_.get(), received_, limit)) return false;
  // One read may bring several probes, or part of one. A failed search leaves probes_ where it
  // was, so a split probe is found once its rest arrives.
  for (size_t at = received_.find(kProbe, probes_); at != std::string::npos;
       at = received_.find(kProbe, probes_)) {
    probes_ = at + kProbe.size();
    if (!SendBytes(toDoor_.get(), kProbeAnswer)) return false;
  }
  return true;
}

bool RemoteCaller::Await(const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + kScreenWait;
  for (;;) {
    // Searches before reading, as the text may have arrived already. "to Continue" found at 40
    // moves found_ to 51, so the same prompt cannot satisfy the next Await.
    const size_t at = received_.find(text, found_);
    if (at != std::string::npos) {
      found_ = at + text.size();
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadSome(left)) return false;
  }
}

void RemoteCaller::Settle() {
  const auto end = std::chrono::steady_clock::now() + kScreenWait;
  // Stops after a quiet spell or at the end of the stream; the deadline bounds a door that never
  // stops sending.
  while (ReadSome(kQuiet) && std::chrono::steady_clock::now() < end) {
  }
}

bool RemoteCaller::Type(const std::string& keys) {
  return SendBytes(toDoor_.get(), keys);
}

// Keeps reading while it waits, so the door cannot block on a full line before it exits.
int RemoteCaller::WaitForExit() {
  if (!door_) return -1;
  const auto end = std::chrono::steady_clock::now() + kScreenWait;
  for (;;) {
    // A closed line (-1) is left out of the poll.
    pollfd p[2] = {{door_->ExitFd(), POLLIN, 0}, {fromDoor_.get(), POLLIN, 0}};
    if (PollUntil(p, 2, end) <= 0) return -1;
    if (p[0].revents != 0) break;
    // Readable with nothing to read means the stream ended. Left open, it would wake every poll at
    // once and spin until the deadline.
    if (!ReadSome(0ms)) fromDoor_.Reset();
  }
  const int code = door_->WaitForExit(0ms);
  // Collects what the door sent just before it exited, so received_ holds its last words.
  while (ReadSome(0ms)) {
  }
  return code;
}

// ---- callers of a door already started

std::unique_ptr<RemoteCaller> CallerOnPty(const GameDir& dir, DoorStart start) {
  testing::PtyPair pty = testing::OpenPtyPair(25, 80);
  start.in = start.out = pty.slave.get();
  auto door = std::make_unique<Door>(dir, start);
  // RemoteCaller owns and closes two descriptors, so the single master is duplicated.
  platform::UniqueFd from(dup(pty.master.get()));
  return std::make_unique<RemoteCaller>(std::move(door), std::move(pty.master), std::move(from));
}

std::unique_ptr<RemoteCaller> CallerOnSocket(const GameDir& dir, DoorStart start, int doorEnd,
                                             platform::UniqueFd callerEnd) {
  // doorEnd stays the caller's to close; while that copy is open, the door's exit does not end the
  // stream.
  start.keep.push_back(doorEnd);
  auto door = std::make_unique<Door>(dir, start);
  platform::UniqueFd from(dup(callerEnd.get()));
  return std::make_unique<RemoteCaller>(std::move(door), std::move(callerEnd), std::move(from));
}

SocketPair MakeSocketPair() {
  int sv[2] = {-1, -1};
  // If this fails, both entries are still -1 and the pair holds no descriptors.
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  return {platform::UniqueFd(sv[0]), platform::UniqueFd(sv[1])};
}

}  // namespace bourse::e2e
