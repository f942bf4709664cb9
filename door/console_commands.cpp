// WATCH N and WHO from the command line.
#include "door/console_commands.h"

#include <optional>
#include <string>

#include "door/watch_client.h"
#include "door/watch_protocol.h"
#include "door/who_list.h"

namespace bourse::door {
namespace {

constexpr std::string_view kWho = "WHO";
constexpr std::string_view kWatch = "WATCH";

// The node number after WATCH, when it is one.
std::optional<int> NodeAfterWatch(std::string_view command) {
  std::string_view rest = command.substr(kWatch.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return NodeNumber(rest);
}

}  // namespace

bool IsConsoleCommand(std::string_view command) {
  return command == kWho || command == kWatch ||
         (command.starts_with(kWatch) && command.size() > kWatch.size() &&
          command[kWatch.size()] == ' ');
}

int RunConsoleCommand(std::string_view command, std::ostream& out) {
  if (command == kWho) return ListNodes(out);
  const std::optional<int> node = NodeAfterWatch(command);
  if (!node) {
    out << "Usage: bourse WATCH N   (N: the node number of a visit in play, 0 to " << kHighestNode
        << ")\n";
    return 2;
  }
  return WatchNode(*node, out);
}

}  // namespace bourse::door
