// The watcher: attaching, the relay between the terminal and the node's
// socket (the door's drawing filtered on its way to the terminal), the
// shell, the banner that names the detach key, and the stop signals and the
// terminal's hang-up, which detach it in order, its shell ended first.
#include "door/watch_client.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "door/console_link.h"
#include "platform/child_process.h"
#include "platform/cp437.h"
#include "platform/drawing_filter.h"
#include "platform/line_io.h"
#include "platform/os.h"
#include "platform/retry.h"
#include "platform/screen_model.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"
#include "platform/waiter.h"

namespace bourse::door {
namespace {

using namespace std::chrono_literals;

// How long the door may take to greet and to answer.
constexpr auto kAnswerWait = 5s;
constexpr size_t kKeyRead = kMaxClientPayload;
constexpr int kChunksAtATime = 16;

// The title stack (push, pop) and the title itself, which terminals that
// know none of them ignore.
constexpr std::string_view kPushTitle = "\x1b[22;0t";
constexpr std::string_view kPopTitle = "\x1b[23;0t";

std::string NodeText(int node) {
  return "node " + std::to_string(node);
}

void SayNoAnswer(std::ostream& out, int node) {
  out << "Node " << node << " does not answer.\n";
}

void SayOtherVersion(std::ostream& out, int node) {
  out << "Node " << node << "'s console speaks another version of bourse.\n";
}

void ShowOnTerminal(std::string_view bytes) {
  platform::WriteAll(STDOUT_FILENO, false, bytes, nullptr);
}

// The banner below the door's 25 rows, when the terminal has a row for it.
class Banner {
 public:
  Banner(int node, const NodeFacts& facts, bool utf8) {
    winsize size{};
    const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
    const std::string caller = platform::Cp437ForTerminal(facts.caller, utf8);
    title_ =
        "\x1b]2;bourse WATCH " + std::to_string(node) + ": " + caller + " (Ctrl-] detaches)\x07";
    if (!known || size.ws_row <= platform::ScreenModel::kRows) return;
    std::string text =
        " Node " + std::to_string(node) + ": " + caller + ".  Ctrl-] detaches; the visit goes on.";
    text.resize(platform::ScreenModel::kCols, ' ');
    // Saved and restored around it: the cursor and colours the door's drawing left.
    row_ =
        "\x1b"
        "7\x1b[" +
        std::to_string(platform::ScreenModel::kRows + 1) + ";1H\x1b[0;7m" + text +
        "\x1b[0m\x1b"
        "8";
  }
  void ShowTitle() const { ShowOnTerminal(std::string(kPushTitle) + title_); }
  void HideTitle() const { ShowOnTerminal(kPopTitle); }
  // After every whole repaint, which clears the terminal.
  void Show() const { ShowOnTerminal(row_); }

 private:
  std::string title_;
  std::string row_;
};

enum class Ending { Detached, Stopped, VisitEnded, TerminalGone };

std::optional<Frame> ExpectAnswer(ConsoleLink& link, int node, std::ostream& out) {
  std::optional<Frame> frame = link.Receive(kAnswerWait);
  if (!frame) {
    SayNoAnswer(out, node);
    return std::nullopt;
  }
  if (frame->kind == FrameKind::Refused) {
    out << platform::Cp437ForTerminal(frame->payload, platform::TerminalIsUtf8()) << "\n";
    return std::nullopt;
  }
  return frame;
}

// Reaches the node and asks to attach; the facts of the node once attached.
std::optional<NodeFacts> Attach(ConsoleLink& link, int node, std::ostream& out) {
  const std::optional<Frame> hello = ExpectAnswer(link, node, out);
  if (!hello) return std::nullopt;
  if (hello->kind != FrameKind::Info || !DecodeFacts(hello->payload)) {
    SayOtherVersion(out, node);
    return std::nullopt;
  }
  const char* tty = ttyname(STDIN_FILENO);
  const WatchRequest request{.utf8 = platform::TerminalIsUtf8(), .terminal = tty ? tty : ""};
  if (!link.Send(FrameKind::Watch, EncodeWatchRequest(request))) {
    SayNoAnswer(out, node);
    return std::nullopt;
  }
  const std::optional<Frame> answer = ExpectAnswer(link, node, out);
  if (!answer) return std::nullopt;
  std::optional<NodeFacts> facts = DecodeFacts(answer->payload);
  if (answer->kind != FrameKind::Attached || !facts) {
    SayOtherVersion(out, node);
    return std::nullopt;
  }
  return facts;
}

class Relay {
 public:
  Relay(ConsoleLink& link, platform::RawTerminal& terminal, const Banner& banner, bool utf8)
      : link_(link), terminal_(terminal), banner_(banner), drawing_(utf8) {}

  Ending Run() {
    // Frames that came with the door's answer are already read.
    if (std::optional<Ending> end = TakeFrames()) return *end;
    for (;;) {
      if (std::optional<Ending> end = StopSignalSeen()) return *end;
      pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {link_.fd(), POLLIN, 0}, WakeUp()};
      if (platform::RetryOnInterrupt([&] { return poll(fds, 3, -1); }) < 0) {
        return Ending::TerminalGone;
      }
      if (std::optional<Ending> end = StopSignalSeen()) return *end;
      if (std::optional<Ending> end = FromDoor(fds[1].revents)) return *end;
      if (std::optional<Ending> end = FromTerminal(fds[0].revents)) return *end;
    }
  }

 private:
  // The wake-up pipe's entry in a wait: a stop signal ends the wait at once,
  // also one that comes just before it.
  pollfd WakeUp() const { return {wake_.readFd(), POLLIN, 0}; }

  // An ending once a stop signal has come; the wake-up it left taken.
  std::optional<Ending> StopSignalSeen() const {
    wake_.Drain();
    if (platform::StopSignals::Seen() == 0) return std::nullopt;
    return Ending::Stopped;
  }

  // The door's frames; an ending when the visit is over.
  std::optional<Ending> FromDoor(short revents) {
    if (revents == 0) return std::nullopt;
    // A bounded share at a time, so the keys (the detach key too) always get their turn.
    for (int chunk = 0; chunk < kChunksAtATime; ++chunk) {
      const FrameReader::Intake intake = link_.ReadChunk();
      if (std::optional<Ending> end = TakeFrames()) return end;
      if (intake == FrameReader::Intake::Gone) return Ending::VisitEnded;
      if (intake == FrameReader::Intake::Empty) return std::nullopt;
    }
    return std::nullopt;
  }

  std::optional<Ending> TakeFrames() {
    while (std::optional<Frame> frame = link_.Next()) {
      switch (frame->kind) {
        case FrameKind::Screen:
          ShowOnTerminal(drawing_.Pass(frame->payload));
          break;
        case FrameKind::Repaint:
          drawing_.Reset();
          ShowOnTerminal(drawing_.Pass(frame->payload));
          banner_.Show();
          break;
        case FrameKind::Shell:
          if (std::optional<Ending> end = RunShell()) return end;
          break;
        case FrameKind::Ended:
        case FrameKind::Refused:
          return Ending::VisitEnded;
        case FrameKind::Info:
        case FrameKind::Attached:
        case FrameKind::Watch:
        case FrameKind::Keys:
        case FrameKind::Back:
          break;
      }
    }
    return std::nullopt;
  }

  // The terminal's keys; an ending at the detach key or when the terminal goes.
  std::optional<Ending> FromTerminal(short revents) {
    if (revents == 0) return std::nullopt;
    uint8_t keys[kKeyRead];
    size_t got = 0;
    switch (platform::ReadSome(STDIN_FILENO, keys, sizeof keys, got)) {
      case platform::ReadResult::Nothing:
        return std::nullopt;
      case platform::ReadResult::HungUp:
        return Ending::TerminalGone;
      case platform::ReadResult::Data:
        break;
    }
    const auto* detach = static_cast<const uint8_t*>(std::memchr(keys, kDetachKey, got));
    const size_t send = detach ? static_cast<size_t>(detach - keys) : got;
    if (send > 0 &&
        !link_.Send(FrameKind::Keys, std::string_view(reinterpret_cast<char*>(keys), send))) {
      return Ending::VisitEnded;
    }
    if (detach) return Ending::Detached;
    return std::nullopt;
  }

  // The sysop's shell, here: the terminal in its own mode meanwhile. It
  // ends, hung up and killed after a grace period together with everything
  // it started, when the visit does (the door says so, or goes), when a stop
  // signal comes or when the terminal goes. An ending then.
  std::optional<Ending> RunShell() {
    terminal_.Suspend();
    ShowOnTerminal(
        "\nThe caller has been told the sysop went to the shell. Leave the shell to go back.\n");
    std::optional<Ending> end;
    {
      std::optional<platform::ChildOnTerminal> shell =
          platform::ChildOnTerminal::Start(platform::UserShell(), -1);
      while (shell && !shell->Ended() && !end) end = WaitForShellOrDoor(*shell);
    }
    terminal_.Resume();
    if (end) return end;
    if (!link_.Send(FrameKind::Back, "")) return Ending::VisitEnded;
    return std::nullopt;
  }

  // One wait for the shell's end, the door's word, a stop signal or the
  // terminal's hang-up; an ending when the watcher is to go. The terminal's
  // keys are the shell's: only its hang-up is asked for. The door's drawings
  // meanwhile are not for this terminal: it repaints the whole screen once
  // the shell is back.
  std::optional<Ending> WaitForShellOrDoor(platform::ChildOnTerminal& shell) {
    // Where no descriptor tells the shell's end, it is asked for this often.
    constexpr int kEndCheckMs = static_cast<int>(platform::ChildOnTerminal::kEndCheck.count());
    pollfd fds[4] = {
        {shell.exitFd(), POLLIN, 0}, {link_.fd(), POLLIN, 0}, {STDIN_FILENO, 0, 0}, WakeUp()};
    if (std::optional<Ending> end = StopSignalSeen()) return end;
    if (poll(fds, 4, shell.exitFd() < 0 ? kEndCheckMs : -1) < 0 && errno != EINTR) {
      return Ending::VisitEnded;
    }
    if (std::optional<Ending> end = StopSignalSeen()) return end;
    if ((fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Ending::TerminalGone;
    if (fds[1].revents == 0) return std::nullopt;
    const FrameReader::Intake intake = link_.ReadChunk();
    while (std::optional<Frame> frame = link_.Next()) {
      if (frame->kind == FrameKind::Ended || frame->kind == FrameKind::Refused) {
        return Ending::VisitEnded;
      }
    }
    if (intake == FrameReader::Intake::Gone) return Ending::VisitEnded;
    return std::nullopt;
  }

  ConsoleLink& link_;
  platform::RawTerminal& terminal_;
  const Banner& banner_;
  // Only the drawing a renderer makes reaches the terminal.
  platform::DrawingFilter drawing_;
  const platform::WakePipe wake_;
};

}  // namespace

int WatchNode(const NodeSockets& sockets, int node, std::ostream& out) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    out << "bourse WATCH needs a terminal on its standard input and output.\n";
    return 1;
  }
  ConsoleLink::Result reached = ConsoleLink::Connect(sockets, node);
  switch (reached.reached) {
    case ConsoleLink::Reached::Connected:
      break;
    case ConsoleLink::Reached::NoVisit:
      out << "No visit is in play on " << NodeText(node) << ".\n";
      return 1;
    case ConsoleLink::Reached::Busy:
      SayNoAnswer(out, node);
      return 1;
    case ConsoleLink::Reached::NotTheDoor:
      out << "The socket of " << NodeText(node) << " is not the door's: it listens as "
          << platform::UserNameOf(reached.listener) << ". Not attached.\n";
      return 1;
    case ConsoleLink::Reached::Failed:
      out << "The console of " << NodeText(node)
          << " cannot be reached: " << std::strerror(reached.error) << ".\n";
      return 1;
  }
  ConsoleLink& link = *reached.link;
  const std::optional<NodeFacts> facts = Attach(link, node, out);
  if (!facts) return 1;

  // From here a stop signal detaches the watcher in order: the shell and
  // what it started ended, the terminal put back, the socket closed (which
  // tells the visit), the exit code that of a program the signal ended.
  const platform::StopSignals stopSignals;
  Ending ending = Ending::TerminalGone;
  {
    std::optional<platform::RawTerminal> terminal = platform::RawTerminal::Open(STDIN_FILENO);
    if (!terminal) {
      out << "The terminal cannot be put into raw mode.\n";
      return 1;
    }
    const bool utf8 = platform::TerminalIsUtf8();
    const Banner banner(node, *facts, utf8);
    banner.ShowTitle();
    ending = Relay(link, *terminal, banner, utf8).Run();
    banner.HideTitle();
  }
  switch (ending) {
    case Ending::Detached:
    case Ending::Stopped:
      out << "Detached from " << NodeText(node) << "; the visit goes on.\n";
      break;
    case Ending::VisitEnded:
      out << "The visit on " << NodeText(node) << " has ended.\n";
      break;
    case Ending::TerminalGone:
      break;
  }
  return ending == Ending::Stopped ? 128 + platform::StopSignals::Seen() : 0;
}

}  // namespace bourse::door
