// Starting the sysop's shell, waiting for it under the visit's supervision,
// and ending it on every way out.
#include "door/sysop_shell.h"

#include <chrono>
#include <functional>
#include <optional>

#include "door/status_lines.h"
#include "platform/child_process.h"
#include "platform/os.h"

namespace bourse::door {
namespace {

using namespace std::chrono_literals;

// How often the caller's time is looked at while the shell runs; every other
// reason to stop waiting wakes the wait at once. Where the system gives no
// descriptor for a child's end, its end is looked for more often
// (ChildOnTerminal::kEndCheck).
constexpr auto kTimeCheck = 15s;

// The caller's time has run out (the time-up rule of the input's time check).
bool TimeIsUp(Visit& v) {
  ComputeTimeFigures(v);
  return v.cs().minutesLeft < 2;
}

// Waits while `running` holds and the caller has time, woken by `fd` too
// (-1: none). A step that ends the visit unwinds from here.
void WaitWhile(Visit& v, const std::function<bool()>& running, int fd, bool endPolled) {
  while (running() && !TimeIsUp(v)) {
    v.WaitUntil(
        v.clock().Steady() + (endPolled ? platform::ChildOnTerminal::kEndCheck : kTimeCheck), fd);
  }
}

// Abandons a shell at the watcher that still runs, on every way out.
class WatcherShell {
 public:
  explicit WatcherShell(NodeConsole& console) : console_(console) {}
  ~WatcherShell() { console_.AbandonShellAtWatcher(); }
  WatcherShell(const WatcherShell&) = delete;
  WatcherShell& operator=(const WatcherShell&) = delete;

 private:
  NodeConsole& console_;
};

}  // namespace

void RunShellOnSysopTerminal(Visit& v) {
  const LentTerminal lent(v);
  if (!lent.lent()) return;
  // Declared after the loan, so it is ended before the terminal is taken back.
  std::optional<platform::ChildOnTerminal> shell =
      platform::ChildOnTerminal::Start(platform::UserShell(), v.terminal()->fd());
  if (!shell) return;
  WaitWhile(
      v, [&shell] { return !shell->Ended(); }, shell->exitFd(), shell->exitFd() < 0);
}

void RunShellAtWatcher(Visit& v, NodeConsole& console) {
  if (!console.StartShellAtWatcher()) return;
  const WatcherShell abandoned(console);
  // The watcher's word comes through the console, which the wait watches.
  WaitWhile(
      v, [&console] { return console.ShellAtWatcherRunning(); }, -1, false);
}

}  // namespace bourse::door
