// The one object that owns a visit: CallState, the caller's line, the local
// screen and keyboard, the clock, the carrier-lost rule and the sysop's hot
// keys. Every framework routine takes it explicitly, so a test can build a
// visit in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/call_state.h"
#include "door/dropfiles/saved_values.h"
#include "door/visit_end.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/local_screen.h"
#include "platform/terminal.h"
#include "platform/waiter.h"

namespace bourse::door {

// What the visit runs on. Tests fill it with fakes; main with the real things.
struct VisitParts {
  std::unique_ptr<platform::Clock> clock;
  std::unique_ptr<platform::Link> link;
  std::unique_ptr<platform::Keyboard> keyboard;
  std::unique_ptr<platform::Waiter> waiter;
  std::unique_ptr<platform::LocalScreen> screen;
  std::optional<platform::RawTerminal> terminal;  // the sysop's terminal, when there is one
  std::vector<std::string> args;                  // the program's arguments as given
};

class Visit;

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
  platform::Keyboard& keyboard() { return *parts_.keyboard; }
  platform::Waiter& waiter() { return *parts_.waiter; }
  platform::LocalScreen& screen() { return *parts_.screen; }
  platform::ScreenModel& model() { return parts_.screen->model(); }
  platform::RawTerminal* terminal() { return parts_.terminal ? &*parts_.terminal : nullptr; }

  // The arguments as given, and the command text: joined by single blanks,
  // leading blanks removed, a to z in capitals.
  const std::vector<std::string>& args() const { return parts_.args; }
  const std::string& commandText() const { return commandText_; }

  // Clock shorthands.
  platform::LocalTime Now() const { return parts_.clock->Now(); }
  int32_t SecondsOfDay() const;
  std::string TimeText() const;
  std::string DateText() const;

  // The last trapped error, for the error log line that call end writes.
  int pendingErrorCode = 0;
  int pendingErrorLine = 0;

  // The carrier-lost notification: armed after every opening of the line.
  bool carrierArmed = false;
  // While above 0 (the end-of-play saves), a lost carrier waits to be served.
  int carrierHold = 0;
  // Honours a pending carrier loss with LoseCarrier. Called at every step of
  // the framework: every output, each pass of InputLine, each wait.
  void CheckCarrier();
  // The carrier-lost routine: before the door is active the visit goes on
  // as a local one; once it is, the visit ends (VisitEnd::CarrierLost).
  void LoseCarrier();

  // Ends the visit: unwinds to the runner, which carries the end out.
  [[noreturn]] void End(VisitEnd how);

  void InstallHotKeys(HotKeyHandler handler) { hotKeys_ = handler; }
  // Runs the hot key of a local key code; false when it is none (or no
  // console is installed).
  bool RunHotKey(uint16_t keyCode) { return hotKeys_ != nullptr && hotKeys_(*this, keyCode); }

  // Shows what changed on the sysop's terminal, then waits for input or the deadline.
  void WaitUntil(platform::SteadyTime deadline);

 private:
  VisitParts parts_;
  CallState cs_;
  DropFileSaved saved_;
  std::string commandText_;
  HotKeyHandler hotKeys_ = nullptr;
};

// The command text of a list of arguments.
std::string CommandTextOf(const std::vector<std::string>& args);

// RAII: holds back a lost carrier while the object lives. The holder calls
// CheckCarrier() once the work it protects is done.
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
