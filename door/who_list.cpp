// The list of the nodes in play, asked node by node.
#include "door/who_list.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/console_link.h"
#include "door/watch_protocol.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "platform/text.h"

namespace bourse::door {
namespace {

using namespace std::chrono_literals;

constexpr auto kAnswerWait = 2s;
constexpr size_t kCallerWidth = 25;

// The node numbers of the sockets in the nodes folder, in order.
std::vector<int> SocketNodes() {
  std::vector<int> nodes;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(kNodesFolder), closedir);
  if (!dir) return nodes;
  while (const dirent* entry = readdir(dir.get())) {
    if (std::optional<int> node = NodeOfSocketName(entry->d_name)) nodes.push_back(*node);
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

enum class Answer { InPlay, Silent, Unreachable, NoVisit };

// The node's facts, as its console tells them when a client connects.
Answer Ask(int node, NodeFacts& facts) {
  ConsoleLink::Result reached = ConsoleLink::Connect(node);
  switch (reached.reached) {
    case ConsoleLink::Reached::Connected:
      break;
    case ConsoleLink::Reached::NoVisit:
      return Answer::NoVisit;
    case ConsoleLink::Reached::Busy:
      return Answer::Silent;
    case ConsoleLink::Reached::Failed:
      return Answer::Unreachable;
  }
  const std::optional<Frame> hello = reached.link->Receive(kAnswerWait);
  if (!hello || hello->kind != FrameKind::Info) return Answer::Silent;
  std::optional<NodeFacts> told = DecodeFacts(hello->payload);
  if (!told) return Answer::Silent;
  facts = *told;
  return Answer::InPlay;
}

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string WatchedText(const NodeFacts& f) {
  if (f.watcher.empty()) return "no";
  std::string text = "by " + f.watcher;
  if (!f.watcherTerminal.empty()) text += " on " + f.watcherTerminal;
  return text + " since " + f.watchedSince;
}

}  // namespace

int ListNodes(std::ostream& out) {
  const bool utf8 = platform::TerminalIsUtf8();
  bool any = false;
  for (int node : SocketNodes()) {
    NodeFacts f;
    const Answer answer = Ask(node, f);
    if (answer == Answer::NoVisit) continue;
    if (!any) out << "Node  " << Padded("Caller", kCallerWidth) << "  Left  Arrived  Watched\n";
    any = true;
    out << platform::RightAligned(std::to_string(node), 4) << "  ";
    if (answer == Answer::Silent) {
      out << "(in play; its console does not answer now)\n";
      continue;
    }
    if (answer == Answer::Unreachable) {
      out << "(its console cannot be reached)\n";
      continue;
    }
    // Padded by the caller's bytes, each one column on the terminal.
    out << platform::Cp437ForTerminal(Padded(f.caller.substr(0, kCallerWidth), kCallerWidth), utf8)
        << "  " << platform::RightAligned(std::to_string(f.minutesLeft), 4) << "  "
        << Padded(f.arrived, 7) << "  " << platform::Cp437ForTerminal(WatchedText(f), utf8) << "\n";
  }
  if (!any) out << "No node is in play.\n";
  return 0;
}

}  // namespace bourse::door
