// WATCH N and WHO from the command line: their words, the game directory
// found, and the command run on its nodes' sockets.
#include "door/console_commands.h"

#include <optional>

#include "door/node_sockets.h"
#include "door/watch_client.h"
#include "door/watch_protocol.h"
#include "door/who_list.h"
#include "platform/text.h"

namespace bourse::door {
namespace {

constexpr std::string_view kWho = "WHO";
constexpr std::string_view kWatch = "WATCH";

// The words of the command line; the first argument may hold several (a
// board's one-text command line, "WATCH 3").
std::vector<std::string> WordsOf(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  if (args.empty()) return words;
  std::string_view first = args[0];
  while (!first.empty()) {
    const size_t start = first.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    first.remove_prefix(start);
    const size_t end = std::min(first.find(' '), first.size());
    words.emplace_back(first.substr(0, end));
    first.remove_prefix(end);
  }
  words.insert(words.end(), args.begin() + 1, args.end());
  return words;
}

struct Command {
  std::string_view word;    // kWho or kWatch
  std::optional<int> node;  // WATCH's node
  std::string gameDir;      // empty: the current folder
  bool understood = false;  // the words fit the command
};

// WHO [DIR] and WATCH N [DIR].
Command Parse(const std::vector<std::string>& words) {
  Command c;
  const std::string first = platform::Capitals(words.at(0));
  c.word = first == kWho ? kWho : kWatch;
  size_t next = 1;
  if (c.word == kWatch) {
    if (words.size() > next) c.node = NodeNumber(words[next++]);
    if (!c.node) return c;
  }
  if (words.size() > next) c.gameDir = words[next++];
  c.understood = words.size() == next;
  return c;
}

void ShowUsage(const Command& c, std::ostream& out) {
  if (c.word == kWho) {
    out << "Usage: bourse WHO [DIR]   (DIR: the game directory; the current folder when left "
           "out)\n";
    return;
  }
  out << "Usage: bourse WATCH N [DIR]   (N: the node number of a visit in play, 0 to "
      << kHighestNode << "; DIR: the game directory, the current folder when left out)\n";
}

// The command as the sysop would type it with a directory named.
std::string NamingTheDirectory(const Command& c) {
  std::string text = "bourse ";
  text += c.word;
  if (c.node) {
    text += ' ';
    text += std::to_string(*c.node);
  }
  return text;
}

}  // namespace

bool IsConsoleCommand(const std::vector<std::string>& args) {
  const std::vector<std::string> words = WordsOf(args);
  if (words.empty()) return false;
  const std::string first = platform::Capitals(words[0]);
  return first == kWho || first == kWatch;
}

int RunConsoleCommand(const std::vector<std::string>& args, std::string_view gameFile,
                      std::ostream& out) {
  const Command c = Parse(WordsOf(args));
  if (!c.understood) {
    ShowUsage(c, out);
    return 2;
  }
  NodeSockets::Result found = NodeSockets::Find(c.gameDir, gameFile);
  switch (found.found) {
    case NodeSockets::Found::Ready:
      break;
    case NodeSockets::Found::NoGameDirectory:
      out << found.problem << "\nRun " << NamingTheDirectory(c)
          << " in the game directory, or name it: " << NamingTheDirectory(c) << " DIR\n";
      return 1;
    case NodeSockets::Found::Untrusted:
    case NodeSockets::Found::Failed:
      out << found.problem << "\n";
      return 1;
  }
  if (c.word == kWho) return ListNodes(*found.sockets, out);
  return WatchNode(*found.sockets, *c.node, out);
}

}  // namespace bourse::door
