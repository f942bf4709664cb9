// Finding a game directory's nodes/ folder, judging it, listing its sockets
// and reaching one through the folder held open.
#include "door/node_sockets.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "door/watch_protocol.h"
#include "platform/dos_path.h"
#include "platform/os.h"

namespace bourse::door {
namespace {

// Find turns a game directory into a Ready result, which holds the open nodes/ folder and the uid
// of the directory's owner, or into a refusal with a sentence for the sysop. Nodes and Connect
// then start from that descriptor, not from the path. A missing folder still counts as Ready: the
// descriptor is invalid, so Nodes returns an empty list and Connect reports NoListener.
constexpr mode_t kNodesMode = 0700;

NodeSockets::Result Problem(NodeSockets::Found found, std::string problem) {
  return {found, std::nullopt, std::move(problem)};
}

// The game directory as the sysop knows it: as named, or the current folder.
std::string ShownName(const std::string& gameDir) {
  if (!gameDir.empty()) return gameDir;
  std::error_code err;
  // With an error code passed in, a current folder that has been removed gives the fallback words
  // instead of an exception.
  const std::filesystem::path here = std::filesystem::current_path(err);
  return err ? std::string("This folder") : here.string();
}

// Who may own the nodes' folder, for the sysop.
std::string TrustedOwners(uid_t owner) {
  if (owner == 0) return "root's";
  return platform::UserNameOf(owner) + "'s (the game directory's owner) or root's";
}

}  // namespace

NodeSockets::Result NodeSockets::Find(const std::string& gameDir, std::string_view gameFile) {
  const std::string shown = ShownName(gameDir);
  const std::string dir = gameDir.empty() ? "." : platform::ResolvePath(gameDir);
  if (!platform::FileExists(dir + "/" + std::string(gameFile))) {
    return Problem(Found::NoGameDirectory,
                   shown + " is no game directory: it holds no " + std::string(gameFile) + ".");
  }
  // The owner is read from the same descriptor that nodes/ is looked up in, so both belong to one
  // directory even if the path is renamed in between.
  platform::UniqueFd game(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat gameSt {};
  if (!game.valid() || fstat(game.get(), &gameSt) != 0) {
    return Problem(Found::Failed, shown + " cannot be opened: " + std::strerror(errno) + ".");
  }
  const std::string nodesShown = shown + "/" + kNodesFolder;
  platform::OpenedFolder nodes = platform::OpenFolderAt(game.get(), kNodesFolder);
  switch (nodes.found) {
    case platform::FolderFound::Opened:
      break;
    case platform::FolderFound::Missing:
      return {Found::Ready, NodeSockets(platform::UniqueFd(), gameSt.st_uid), ""};
    case platform::FolderFound::NotAFolder:
      return Problem(Found::Untrusted, nodesShown +
                                           " is a symbolic link or no folder: nothing in it is "
                                           "the door's.");
    case platform::FolderFound::Failed:
      return Problem(Found::Failed,
                     nodesShown + " cannot be opened: " + std::strerror(nodes.error) + ".");
  }
  const uid_t owner = gameSt.st_uid;
  const uid_t holder = nodes.st.st_uid;
  // The mask keeps the set-id and sticky bits, so the mode must match exactly: 0750 and 02700 both
  // fail. When uid 1000 owns the game directory, a folder of 1000 or 0 passes and one of 1001 does
  // not.
  if ((holder != owner && holder != 0) || (nodes.st.st_mode & 07777) != kNodesMode) {
    return Problem(Found::Untrusted, nodesShown + " " + HolderText(holder, nodes.st.st_mode) +
                                         ": nothing in it is the door's. It must be " +
                                         TrustedOwners(owner) + ", with mode 0700.");
  }
  return {Found::Ready, NodeSockets(std::move(nodes.fd), owner), ""};
}

std::vector<int> NodeSockets::Nodes() const {
  std::vector<int> nodes;
  if (!nodes_.valid()) return nodes;
  // A descriptor of its own: closedir closes the one it reads.
  const int fd = fcntl(nodes_.get(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nodes;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd), closedir);
  if (!dir) {
    // A failed fdopendir leaves the descriptor open, and the null pointer never runs closedir.
    close(fd);
    return nodes;
  }
  // The duplicate shares its read position with nodes_, so without this a second call would start
  // where the first stopped and miss the entries.
  rewinddir(dir.get());
  while (const dirent* entry = readdir(dir.get())) {
    if (std::optional<int> node = NodeOfSocketName(entry->d_name)) nodes.push_back(*node);
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

platform::Connection NodeSockets::Connect(int node) const {
  if (!nodes_.valid()) return {platform::Reach::NoListener, {}, ENOENT};
  return platform::ConnectAt(nodes_.get(), NodeSocketName(node));
}

}  // namespace bourse::door
