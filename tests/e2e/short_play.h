// Short plays of the real program, for the tests that need a play to reach
// its end: the title's Enter, a look at the high scores if asked, Q at the
// stock report, the final score's Enter and the answer to the top-ten
// question. The sysop plays at a local visit on the sysop's terminal; a
// remote caller plays on the door's standard input and output and answers
// the ANSI probe.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/pty_door.h"

namespace bourse::e2e {

struct ShortPlay {
  bool titleSeen = false;  // the title's "to Continue" has been awaited already
  bool viewHighScores = false;
  bool seeTopTen = false;
};

// One side of a visit as a short play drives it.
class PlaySide {
 public:
  virtual ~PlaySide() = default;
  // Waits until text has arrived: on the caller's stream, after the text the
  // last Await found; on the sysop's screen, anywhere once drawn.
  virtual bool Await(const std::string& text) = 0;
  // Waits until the door has drawn its screen and waits for a key.
  virtual void Settle() = 0;
  virtual bool Type(const std::string& keys) = 0;
  // The exit code, or -1 when the program still runs after the wait.
  virtual int WaitForExit() = 0;
  // What went wrong, for a failure message: the screen or the stream.
  virtual std::string Seen() const = 0;
};

// Plays one short play on the side; fails the test where a step is not seen.
// Returns the exit code.
int PlayShort(PlaySide& side, const ShortPlay& play);

// The sysop at a local visit (bourse LOCAL) of the game directory.
class LocalSysop final : public PlaySide {
 public:
  explicit LocalSysop(const GameDir& dir, const std::string& seed = "1");
  bool Await(const std::string& text) override;
  void Settle() override;
  bool Type(const std::string& keys) override { return term_.Send(keys); }
  int WaitForExit() override { return term_.WaitForExit(door_); }
  std::string Seen() const override { return term_.Dump(); }
  SysopTerminal& term() { return term_; }

 private:
  SysopTerminal term_;
  Door door_;
};

// A remote caller on the door's standard input and output: the game
// directory's drop file names COM1, which BOURSE_COM1=stdio makes the
// standard I/O. Every ANSI probe that arrives is answered.
class RemoteCaller final : public PlaySide {
 public:
  explicit RemoteCaller(const GameDir& dir, std::vector<std::string> env = {});
  // The caller of a door already started, on the descriptors given: what the
  // caller sends goes to toDoor, what the door sends comes from fromDoor (the
  // same socket or pty master for both, or two pipes).
  RemoteCaller(std::unique_ptr<Door> door, platform::UniqueFd toDoor, platform::UniqueFd fromDoor);
  ~RemoteCaller() override;
  Door& door() { return *door_; }
  // Hangs up: closes the caller's side of the line.
  void HangUp();
  // From now on Await looks only at what the door sends next.
  void Mark() { found_ = received_.size(); }
  bool Await(const std::string& text) override;
  void Settle() override;
  bool Type(const std::string& keys) override;
  int WaitForExit() override;
  std::string Seen() const override { return received_; }
  // Everything the door sent the caller, in order.
  const std::string& received() const { return received_; }

 private:
  // Reads what has arrived within `limit`; false at the end of the stream or
  // when nothing arrived.
  bool ReadSome(std::chrono::milliseconds limit);
  platform::UniqueFd toDoor_;
  platform::UniqueFd fromDoor_;
  std::unique_ptr<Door> door_;
  std::string received_;
  size_t found_ = 0;   // where the next Await starts looking
  size_t probes_ = 0;  // where the first probe not yet answered may start
};

// The caller on a pty that the door, started with `start`, has as its
// standard input and output, as node-pty (ENiGMA½), Synchronet's Standard I/O
// and WWIV's STDIO mode run a door; Mystic and MBSE hand over their own
// terminal the same way.
std::unique_ptr<RemoteCaller> CallerOnPty(const GameDir& dir, DoorStart start);
// The caller on callerEnd, one end of a socket pair whose other end, doorEnd,
// the door started with `start` inherits.
std::unique_ptr<RemoteCaller> CallerOnSocket(const GameDir& dir, DoorStart start, int doorEnd,
                                             platform::UniqueFd callerEnd);

// The two ends of a socket pair: the door's and the caller's.
struct SocketPair {
  platform::UniqueFd door, caller;
};
SocketPair MakeSocketPair();

}  // namespace bourse::e2e
