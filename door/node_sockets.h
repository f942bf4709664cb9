// The nodes' sockets of a game directory as a console client (`bourse WATCH`,
// `bourse WHO`) finds them. The game directory is the folder named, or the
// current one, known by the file the game keeps there. Its nodes/ folder is
// opened as it is (no link followed) and trusted only when it belongs to the
// game directory's owner or root and has mode 0700; the sockets are listed
// and reached through that open folder, whatever is renamed meanwhile; and a
// socket's listener is trusted only when it runs as that owner or root. So no
// other user can plant a socket or a folder and speak to the sysop's terminal.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fd.h"
#include "platform/unix_socket.h"

namespace bourse::door {

class NodeSockets {
 public:
  // Ready also without a nodes/ folder (no visit has offered a console
  // there yet): no sockets then.
  enum class Found { Ready, NoGameDirectory, Untrusted, Failed };
  struct Result;
  // The game directory `gameDir` (empty: the current folder), which holds `gameFile`.
  static Result Find(const std::string& gameDir, std::string_view gameFile);

  // The node numbers of the sockets in nodes/, in order.
  std::vector<int> Nodes() const;
  // Connects to node's socket in the folder opened (NoListener without one).
  platform::Connection Connect(int node) const;
  // Whether a process of this user may speak for a node.
  bool Trusts(uid_t uid) const { return uid == owner_ || uid == 0; }

 private:
  NodeSockets(platform::UniqueFd nodes, uid_t owner) : nodes_(std::move(nodes)), owner_(owner) {}
  platform::UniqueFd nodes_;  // invalid: no nodes/ folder
  uid_t owner_;
};

struct NodeSockets::Result {
  Found found = Found::Failed;
  std::optional<NodeSockets> sockets;  // when Ready
  std::string problem;                 // what is wrong, for the sysop, when not Ready
};

}  // namespace bourse::door
