// The visit object: owns the parts a visit runs on and the visit-wide state.
#include "door/visit.h"

#include <signal.h>

#include <utility>

#include "platform/text.h"

namespace bourse::door {

std::string CommandTextOf(const std::vector<std::string>& args) {
  std::string joined;
  for (const auto& a : args) {
    if (!joined.empty()) joined += ' ';
    joined += a;
  }
  return platform::Capitals(platform::TrimLeft(joined));
}

Visit::Visit(VisitParts parts) : parts_(std::move(parts)) {
  if (!parts_.clock) parts_.clock = std::make_unique<platform::SystemClock>();
  if (!parts_.link) parts_.link = std::make_unique<platform::NullLink>();
  if (!parts_.keyboard) parts_.keyboard = std::make_unique<platform::NoKeyboard>();
  if (!parts_.screen) parts_.screen = std::make_unique<platform::LocalScreen>();
  command_ = ParseDoorCommand(parts_.args);
}

int32_t Visit::SecondsOfDay() const {
  return platform::SecondsOfDay(Now());
}
std::string Visit::TimeText() const {
  return platform::TimeText(Now());
}
std::string Visit::DateText() const {
  return platform::DateText(Now());
}

void Visit::Supervise() {
  LetGoOfGoneTerminal();
  if (carrierHold > 0 || ending_) return;
  EndLocalVisitWithoutTerminal();
  HonourStopSignal();
  ServeLostCarrier();
}

// Its keyboard saw the end of input or an error, or its renderer could not
// write for the terminal's patience. (The local keyboard, not a watcher's.)
void Visit::LetGoOfGoneTerminal() {
  const platform::Renderer* renderer = parts_.screen->renderer();
  if (parts_.keyboard->Gone() || (renderer != nullptr && renderer->Gone())) LoseSysopTerminal();
}

// A local visit is the sysop's alone: with the terminal gone it is over.
void Visit::EndLocalVisitWithoutTerminal() {
  if (sysopGone_ && cs_.line.LocalOnly()) End(VisitEnd::HungUp);
}

// The board's hang-up of a remote caller is the carrier lost, and a hang-up
// of a local visit ends it as hung up; any other stop signal ends the visit
// as stopped.
std::optional<VisitEnd> Visit::EndOfStopSignal() const {
  const int sig = parts_.stopSignal ? parts_.stopSignal() : 0;
  if (sig == 0) return std::nullopt;
  if (sig != SIGHUP) return VisitEnd::Stopped;
  return cs_.line.Supervised() ? VisitEnd::CarrierLost : VisitEnd::HungUp;
}

void Visit::HonourStopSignal() {
  const std::optional<VisitEnd> how = EndOfStopSignal();
  if (!how) return;
  if (*how == VisitEnd::CarrierLost) LoseCarrier();
  End(*how);
}

void Visit::ServeLostCarrier() {
  if (cs_.line.Supervised() && link().CarrierLostPending()) LoseCarrier();
}

void Visit::StayLocal() {
  cs_.line.StartLocal();
}

// 8 data bits, no parity, the speed and line format the board left, RTS/CTS.
void Visit::OpenPortOfTheCall() {
  link().OpenPort(cs_.comPort, cs_.irqLine, 8, 0, 0, 2);
}

void Visit::OpenLine() {
  OpenPortOfTheCall();
  cs_.line.Opened();
  if (parts_.takeHangUps) parts_.takeHangUps();
}

void Visit::CloseLineForReset() {
  cs_.line.BeginReset();
  link().ClosePort();
}

void Visit::ReopenLineAfterReset() {
  OpenPortOfTheCall();
  if (link().CarrierGone()) {
    LoseCarrier();
    return;
  }
  cs_.line.Opened();
}

void Visit::CloseLine() {
  if (!cs_.line.Open()) return;
  cs_.line.Close();
  link().ClosePort();
}

// A stop signal cuts the line as well (a send that waits gives up at once),
// so a line found gone after one is the signal's end, not the caller's.
void Visit::LoseCarrier() {
  const VisitEnd how =
      EndOfStopSignal() == VisitEnd::Stopped ? VisitEnd::Stopped : VisitEnd::CarrierLost;
  cs_.line.LoseCarrier(cs_.doorActive);
  if (cs_.doorActive) End(how);
  link().ClosePort();
}

void Visit::End(VisitEnd how) {
  throw VisitEnded(how);
}

void Visit::OpenSysopTerminal() {
  if (terminalChosen_) return;
  terminalChosen_ = true;
  if (!parts_.openSysopTerminal) return;
  std::optional<SysopTerminalParts> opened = parts_.openSysopTerminal();
  if (!opened) return;
  terminal_.emplace(std::move(opened->terminal));
  terminalUtf8_ = opened->utf8;
  parts_.keyboard = std::move(opened->keyboard);
  parts_.screen->AttachRenderer(std::move(opened->renderer));
  WatchTheKeyboard();
}

void Visit::DoWithoutSysopTerminal() {
  terminalChosen_ = true;
}

void Visit::OpenSysopTerminalForErrors() {
  if (terminalChosen_) return;
  if (platform::CallerOnStandardIo(parts_.lineSettings)) {
    DoWithoutSysopTerminal();
  } else {
    OpenSysopTerminal();
  }
}

void Visit::ReleaseSysopTerminal() {
  parts_.screen->DetachRenderer();
  parts_.keyboard = std::make_unique<platform::NoKeyboard>();
  WatchTheKeyboard();
  terminal_.reset();
}

void Visit::LoseSysopTerminal() {
  if (!terminal_) return;
  ReleaseSysopTerminal();
  sysopGone_ = true;
}

void Visit::CloseSysopTerminal() {
  if (!terminal_) return;
  parts_.screen->Present();
  terminal_->GiveBack();
  platform::WritePlainLines(terminal_->io(), sysopNote_, terminalUtf8_);
  ReleaseSysopTerminal();
}

bool Visit::OfferConsole(int node, FactsSource facts) {
  if (console_) return true;
  if (!parts_.waiter) return false;
  // The local keyboard is asked for each time: it changes when the sysop's
  // terminal opens or goes.
  auto local = [this]() -> platform::Keyboard& { return *parts_.keyboard; };
  NodeConsole::Offered offered = NodeConsole::Offer(
      node, {local, *parts_.screen, *parts_.waiter, *parts_.clock}, std::move(facts));
  console_ = std::move(offered.console);
  consoleProblem_ = std::move(offered.problem);
  return console_ != nullptr;
}

// The local keyboard's descriptor is in the wait only while it has room for
// what arrives: a key that nobody reads now (a pause) must not wake every
// wait again.
void Visit::WatchTheKeyboard() {
  if (!parts_.waiter) return;
  const int fd = parts_.keyboard->PollFd();
  if (fd == watchedKeyboard_) return;
  if (watchedKeyboard_ >= 0) parts_.waiter->Unwatch(watchedKeyboard_);
  if (fd >= 0) parts_.waiter->Watch(fd);
  watchedKeyboard_ = fd;
}

bool Visit::LendSysopTerminal() {
  if (!terminal_ || lent_) return false;
  lentKeyboard_ = std::exchange(parts_.keyboard, std::make_unique<platform::NoKeyboard>());
  WatchTheKeyboard();  // out of the wait: the program reads it now
  lentRenderer_ = parts_.screen->DetachRenderer();
  terminal_->Suspend();
  lent_ = true;
  return true;
}

void Visit::TakeBackSysopTerminal() {
  if (!lent_) return;
  lent_ = false;
  terminal_->Resume();
  parts_.keyboard = std::move(lentKeyboard_);
  WatchTheKeyboard();
  if (lentRenderer_) {
    lentRenderer_->Invalidate();
    parts_.screen->AttachRenderer(std::move(lentRenderer_));
  }
}

void Visit::WaitUntil(platform::SteadyTime deadline, int alsoFd) {
  Supervise();  // a wait is a step: nothing that ends the visit is slept over
  screen().Present();
  WatchTheKeyboard();
  if (parts_.waiter && alsoFd >= 0) {
    parts_.waiter->Watch(alsoFd);
    parts_.waiter->WaitUntil(deadline);
    parts_.waiter->Unwatch(alsoFd);
  } else if (parts_.waiter) {
    parts_.waiter->WaitUntil(deadline);
  }
  // What the wait woke for is read now, and nothing else: the local keys,
  // the node's console, the caller's line (which asks the waiter itself).
  auto woke = [this](int fd) { return !parts_.waiter || parts_.waiter->Woke(fd); };
  if (woke(watchedKeyboard_)) {
    parts_.keyboard->Pump();
    // A terminal that hung up has left the wait: its end is read now.
    if (parts_.waiter && parts_.waiter->HungUp(watchedKeyboard_)) parts_.keyboard->Pump();
  }
  if (console_ && woke(console_->PollFd())) console_->Pump();
  link().Pump();
}

}  // namespace bourse::door
