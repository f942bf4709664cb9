// The one object that owns a visit: CallState, the caller's line, the local
// screen and keyboard, the sysop's terminal and the note left on it, the
// clock, the hang-up rule, the sysop's hot keys and the node's console.
// Every framework routine takes it explicitly, so a test can build a visit
// in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/call_state.h"
#include "door/door_command.h"
#include "door/dropfiles/saved_values.h"
#include "door/node_console.h"
#include "door/visit_end.h"
#include "platform/clock.h"
#include "platform/inherited_descriptors.h"
#include "platform/keyboard.h"
#include "platform/line_choice.h"
#include "platform/link.h"
#include "platform/local_screen.h"
#include "platform/terminal.h"
#include "platform/waiter.h"

namespace bourse::door {

// The sysop's terminal once it is open: raw mode held, its keyboard, and the
// renderer that shows the local screen on it.
struct SysopTerminalParts {
  platform::RawTerminal terminal;  // its io() is what the keyboard reads and the renderer writes
  std::unique_ptr<platform::Keyboard> keyboard;
  std::unique_ptr<platform::Renderer> renderer;
  bool utf8 = false;  // the terminal shows UTF-8 (for the text left on it at the end)
};

// What the visit runs on. Tests fill it with fakes; main with the real things.
struct VisitParts {
  std::unique_ptr<platform::Clock> clock;
  std::unique_ptr<platform::Link> link;
  std::unique_ptr<platform::Keyboard> keyboard;
  std::unique_ptr<platform::Waiter> waiter;
  std::unique_ptr<platform::LocalScreen> screen;
  std::vector<std::string> args = {};  // the program's arguments as given
  platform::LineSettings lineSettings = {};
  // The sockets and terminals the program was started with (none in memory).
  platform::InheritedDescriptors inherited = {};
  // Opens the sysop's terminal on the program's standard input and output;
  // nothing when they are no terminal. Call start uses it once it knows the
  // caller is not there. Empty: the visit never has a terminal.
  std::function<std::optional<SysopTerminalParts>()> openSysopTerminal = {};
  // The stop signal seen (SIGHUP, SIGTERM, SIGINT, SIGQUIT), 0 for none.
  std::function<int()> stopSignal = {};
  // Makes SIGHUP a stop signal whatever the program inherited; run once the
  // caller's line is open, as the caller's hang-up.
  std::function<void()> takeHangUps = {};
};

class Visit;

// How far a visit's start got (Visit::start).
enum class VisitStart : uint8_t {
  Starting,     // the caller has not seen the game's first screen yet
  Failed,       // a failure was reported before that: the visit could not start
  CallerLetIn,  // the caller has seen the game's first screen
};

// Runs the sysop's hot key of a local key code; false when it is none. The
// console installs it at call start (door/call_start), because the console
// sits above the input that sees the keys.
using HotKeyHandler = bool (*)(Visit& v, uint16_t keyCode);

class Visit {
 public:
  explicit Visit(VisitParts parts);
  Visit(const Visit&) = delete;
  Visit& operator=(const Visit&) = delete;

  CallState& cs() { return cs_; }
  const CallState& cs() const { return cs_; }
  DropFileSaved& saved() { return saved_; }

  platform::Clock& clock() { return *parts_.clock; }
  const platform::Clock& clock() const { return *parts_.clock; }
  platform::Link& link() { return *parts_.link; }
  // The sysop's keys: the local keyboard's, and a watcher's when the node's console is offered.
  platform::Keyboard& keyboard() { return console_ ? console_->keys() : *parts_.keyboard; }
  platform::Waiter& waiter() { return *parts_.waiter; }
  platform::LocalScreen& screen() { return *parts_.screen; }
  platform::ScreenModel& model() { return parts_.screen->model(); }
  platform::RawTerminal* terminal() { return terminal_ ? &*terminal_ : nullptr; }
  const platform::LineSettings& lineSettings() const { return parts_.lineSettings; }
  const platform::InheritedDescriptors& inherited() const { return parts_.inherited; }

  // The sysop's terminal. Until call start knows where the caller is, it is
  // undecided: OpenSysopTerminal opens it (a local visit, a caller on another
  // line), DoWithoutSysopTerminal keeps the screen in memory (the caller is
  // on standard I/O). OpenSysopTerminalForErrors shows a failure before that
  // choice to a sysop who may be there: unless a setting puts the caller on
  // standard I/O.
  void OpenSysopTerminal();
  void DoWithoutSysopTerminal();
  void OpenSysopTerminalForErrors();
  bool HasSysopTerminal() const { return terminal_.has_value(); }
  // The sysop's terminal was asked for and standard input and output are no
  // terminal. (A visit in memory has its keyboard and screen as parts.)
  bool SysopTerminalMissing() const {
    return terminalChosen_ && parts_.openSysopTerminal && !terminal_;
  }
  // The sysop's terminal has gone (end of input, a hang-up, an error on it):
  // lets go of it. A local visit then ends at its next step
  // (VisitEnd::HungUp); a remote one goes on for the caller with the screen
  // in memory and no keyboard.
  void LoseSysopTerminal();
  // Gives the terminal back (normal mode, main screen) and leaves the note
  // on it as plain text.
  void CloseSysopTerminal();
  // Lends the sysop's terminal to another program (the sysop's shell): in its
  // normal mode, out of the waiter, its keyboard and renderer put aside, so
  // that the visit neither reads nor draws on it meanwhile; false when there
  // is none to lend. TakeBackSysopTerminal makes it raw again, to be drawn
  // anew. LentTerminal does both.
  bool LendSysopTerminal();
  void TakeBackSysopTerminal();

  // What the sysop reads on the normal screen after the door has ended: the
  // farewell, or the error and its log line.
  void NoteForSysop(std::string line) { sysopNote_.push_back(std::move(line)); }
  const std::vector<std::string>& sysopNote() const { return sysopNote_; }

  // The arguments as given, and what they ask of the visit.
  const std::vector<std::string>& args() const { return parts_.args; }
  const DoorCommand& command() const { return command_; }

  // Clock shorthands.
  platform::LocalTime Now() const { return parts_.clock->Now(); }
  int32_t SecondsOfDay() const;
  std::string TimeText() const;
  std::string DateText() const;

  // How far the visit's start got. The caller is let in once the game's
  // first screen is shown (a screen file); a failure reported before that
  // (the door configuration, the drop file, the line, the game directory's
  // own files) is one the visit could not start for: the board's log gets
  // its line and the exit status says so. One reported later is an error
  // during play.
  void LetCallerIn() {
    if (start_ == VisitStart::Starting) start_ = VisitStart::CallerLetIn;
  }
  void FailStart() {
    if (start_ == VisitStart::Starting) start_ = VisitStart::Failed;
  }
  VisitStart start() const { return start_; }
  bool CallerLetIn() const { return start_ == VisitStart::CallerLetIn; }

  // The last trapped error, for the error log line that call end writes.
  int pendingErrorCode = 0;
  int pendingErrorLine = 0;

  // While above 0 (the end-of-play saves), a lost carrier waits to be served.
  int carrierHold = 0;
  // The supervision step, run at every step of the framework: every output,
  // each pass of InputLine, each wait, each screen-file line. In order: a
  // sysop's terminal that went away is let go; then, unless a CarrierHold
  // holds them back or the end is being carried out, a local visit whose
  // terminal went ends, a stop signal ends the visit, and a lost carrier is
  // served. Each of them can end the visit (Visit::End) instead of returning.
  void Supervise();

  // The caller's line, whose state is cs().line. Call start keeps a visit
  // local, or opens the line (the link's OpenPort with the port of the drop
  // file) and supervises its carrier from then on, with SIGHUP as the
  // caller's hang-up.
  void StayLocal();
  void OpenLine();
  // The idle reset of a modem line: closed, unsupervised meanwhile, then
  // opened again; a carrier gone at the reopening is lost.
  void CloseLineForReset();
  void ReopenLineAfterReset();
  // The end of the visit or a trap: the carrier is no longer supervised, the
  // line stays open for the last words.
  void StopSupervisingLine() { cs_.line.StopSupervising(); }
  // The end of the call: a line still open is given back to the board.
  void CloseLine();
  // The carrier-lost routine: before the door is active the visit goes on
  // as a local one; once it is, the visit ends (VisitEnd::CarrierLost, or
  // VisitEnd::Stopped when a stop signal cut the line).
  void LoseCarrier();

  // Ends the visit: unwinds to the runner, which carries the end out.
  [[noreturn]] void End(VisitEnd how);
  // The end is being carried out: from now on no step ends the visit again
  // (a stop signal, a lost carrier or a terminal gone meanwhile is let be).
  void BeginTheEnd() { ending_ = true; }

  void InstallHotKeys(HotKeyHandler handler) { hotKeys_ = handler; }
  // Runs the hot key of a local key code; false when it is none (or no
  // console is installed).
  bool RunHotKey(uint16_t keyCode) { return hotKeys_ != nullptr && hotKeys_(*this, keyCode); }

  // Runs the supervision step, shows what changed on the sysop's terminal,
  // then waits for input, `alsoFd` (a child's end, when not -1) or the
  // deadline.
  void WaitUntil(platform::SteadyTime deadline, int alsoFd = -1);

  // Offers the node's console on its socket for the rest of the visit; false
  // when it cannot be offered (the visit goes on without, and
  // consoleProblem() says why, for the game's log).
  bool OfferConsole(int node, FactsSource facts);
  NodeConsole* console() { return console_.get(); }
  const std::string& consoleProblem() const { return consoleProblem_; }

 private:
  // Lets go of the open terminal: out of the waiter, its renderer and
  // keyboard dropped, its mode given back.
  void ReleaseSysopTerminal();
  void OpenPortOfTheCall();
  void WatchTheKeyboard();
  // The four jobs of the supervision step.
  void LetGoOfGoneTerminal();
  void EndLocalVisitWithoutTerminal();
  void HonourStopSignal();
  void ServeLostCarrier();
  // How the stop signal seen, if any, ends the visit.
  std::optional<VisitEnd> EndOfStopSignal() const;

  VisitParts parts_;
  CallState cs_;
  DropFileSaved saved_;
  DoorCommand command_;
  HotKeyHandler hotKeys_ = nullptr;
  VisitStart start_ = VisitStart::Starting;
  bool terminalChosen_ = false;
  bool sysopGone_ = false;
  bool ending_ = false;
  std::optional<platform::RawTerminal> terminal_;
  bool terminalUtf8_ = false;
  int watchedKeyboard_ = -1;  // the local keyboard's descriptor in the waiter
  // The terminal's keyboard and renderer while it is lent.
  bool lent_ = false;
  std::unique_ptr<platform::Keyboard> lentKeyboard_;
  std::unique_ptr<platform::Renderer> lentRenderer_;
  std::vector<std::string> sysopNote_;
  // After the parts, so it goes first while the screen and the waiter it uses are still there.
  std::unique_ptr<NodeConsole> console_;
  std::string consoleProblem_;  // why the console was not offered
};

// The command text of a list of arguments: joined by single blanks, leading
// blanks removed, a to z in capitals.
std::string CommandTextOf(const std::vector<std::string>& args);

// RAII: the sysop's terminal lent to another program while the object lives
// (Visit::LendSysopTerminal), taken back on every way out.
class LentTerminal {
 public:
  explicit LentTerminal(Visit& v) : v_(v), lent_(v.LendSysopTerminal()) {}
  ~LentTerminal() {
    if (lent_) v_.TakeBackSysopTerminal();
  }
  LentTerminal(const LentTerminal&) = delete;
  LentTerminal& operator=(const LentTerminal&) = delete;
  bool lent() const { return lent_; }

 private:
  Visit& v_;
  bool lent_;
};

// RAII: holds back a lost carrier and a stop signal while the object lives.
// The holder runs Supervise() once the work it protects is done.
class CarrierHold {
 public:
  explicit CarrierHold(Visit& v) : v_(v) { ++v_.carrierHold; }
  ~CarrierHold() { --v_.carrierHold; }
  CarrierHold(const CarrierHold&) = delete;
  CarrierHold& operator=(const CarrierHold&) = delete;

 private:
  Visit& v_;
};

}  // namespace bourse::door
