// The list of the nodes in play, asked node by node.
#include "door/who_list.h"

#include <chrono>
#include <optional>
#include <string>

#include "door/console_link.h"
#include "door/watch_protocol.h"
#include "platform/cp437.h"
#include "platform/os.h"
#include "platform/terminal.h"
#include "platform/text.h"

namespace bourse::door {
namespace {

using namespace std::chrono_literals;

// Given to Receive afresh for each node, and nodes are asked one after another, so waits add up:
// three silent consoles can hold the list for about six seconds.
constexpr auto kAnswerWait = 2s;
constexpr size_t kCallerWidth = 25;

// NoVisit alone keeps a node off the list; each other answer gets a row.
enum class Answer { InPlay, Silent, Unreachable, NotTheDoor, NoVisit };

// The facts are filled only for InPlay; with another answer they keep their defaults and must not
// be shown.
struct Asked {
  Answer answer = Answer::Silent;
  NodeFacts facts;
  uid_t listener = 0;  // when NotTheDoor
};

Asked Only(Answer answer) {
  Asked asked;
  asked.answer = answer;
  return asked;
}

// The node's facts, as its console tells them when a client connects.
Asked Ask(const NodeSockets& sockets, int node) {
  ConsoleLink::Result reached = ConsoleLink::Connect(sockets, node);
  switch (reached.reached) {
    case ConsoleLink::Reached::Connected:
      break;
    case ConsoleLink::Reached::NoVisit:
      return Only(Answer::NoVisit);
    case ConsoleLink::Reached::Busy:
      return Only(Answer::Silent);
    case ConsoleLink::Reached::NotTheDoor: {
      Asked asked = Only(Answer::NotTheDoor);
      asked.listener = reached.listener;
      return asked;
    }
    case ConsoleLink::Reached::Failed:
      return Only(Answer::Unreachable);
  }
  // Only Connected gets past the switch, so the link is used only here. Nothing is sent first,
  // because the door greets with Info unasked.
  const std::optional<Frame> hello = reached.link->Receive(kAnswerWait);
  if (!hello || hello->kind != FrameKind::Info) return Only(Answer::Silent);
  std::optional<NodeFacts> told = DecodeFacts(hello->payload);
  // Facts that DecodeFacts turns down, such as those of another protocol version, also count as
  // Silent, so the node still gets a row.
  if (!told) return Only(Answer::Silent);
  Asked asked = Only(Answer::InPlay);
  asked.facts = *told;
  return asked;
}

// Only lengthens: a text already wider than width comes back whole, so a column that must not
// overflow has to be cut beforehand, as RowText does with the caller.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// An empty watcher name means nobody is attached. Otherwise it gives, for example, "by ann on
// /dev/pts/3 since 21:40", without the "on" part when the terminal is unknown.
std::string WatchedText(const NodeFacts& f) {
  if (f.watcher.empty()) return "no";
  std::string text = "by " + f.watcher;
  if (!f.watcherTerminal.empty()) text += " on " + f.watcherTerminal;
  return text + " since " + f.watchedSince;
}

// What the list says of a node after its number.
std::string RowText(const Asked& asked, bool utf8) {
  const NodeFacts& f = asked.facts;
  switch (asked.answer) {
    case Answer::InPlay:
      break;
    case Answer::Silent:
      return "(in play; its console does not answer now)";
    case Answer::Unreachable:
      return "(its console cannot be reached)";
    case Answer::NotTheDoor:
      return "(its socket is not the door's: it listens as " +
             platform::UserNameOf(asked.listener) + ")";
    case Answer::NoVisit:
      return "";
  }
  // Padded by the caller's bytes, each one column on the terminal.
  return platform::Cp437ForTerminal(Padded(f.caller.substr(0, kCallerWidth), kCallerWidth), utf8) +
         "  " + platform::RightAligned(std::to_string(f.minutesLeft), 4) + "  " +
         platform::Cp437ForTerminal(Padded(f.arrived, 7), utf8) + "  " +
         platform::Cp437ForTerminal(WatchedText(f), utf8);
}

}  // namespace

int ListNodes(const NodeSockets& sockets, std::ostream& out) {
  const bool utf8 = platform::TerminalIsUtf8();
  bool any = false;
  for (int node : sockets.Nodes()) {
    const Asked asked = Ask(sockets, node);
    if (asked.answer == Answer::NoVisit) continue;
    // Written just before the first row, so leftover sockets alone bring no heading. The widths
    // must match RowText: 4 for the node, 25, 4 and 7, with two blanks between.
    if (!any) out << "Node  " << Padded("Caller", kCallerWidth) << "  Left  Arrived  Watched\n";
    any = true;
    out << platform::RightAligned(std::to_string(node), 4) << "  " << RowText(asked, utf8) << "\n";
  }
  if (!any) out << "No node is in play.\n";
  return 0;
}

}  // namespace bourse::door
