// Unix-domain stream sockets as owners: a private folder for them, a
// listener that takes a path over from a crashed owner and removes it when it
// goes, both given to the user they are for when root makes them, a connection to a path or to a
// name in a folder held open, a folder opened as it is (no link followed) for a client to judge,
// and the credentials of the process at the other end. Every descriptor is non-blocking and
// close-on-exec.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/fd.h"

namespace bourse::platform {

// The user and group a folder and its sockets are for (those of the folder
// they sit in): what root makes there is given to them, so that root never
// leaves that user a folder or a socket it cannot open.
struct Owner {
  uid_t uid = 0;
  gid_t gid = 0;
};

enum class FolderState { Ready, NotOurs, NotAFolder, Failed };
struct PrivateFolder {
  FolderState state = FolderState::Failed;
  struct stat st {};  // the folder, when Ready or NotOurs
  int error = 0;      // errno of a failure
};

// Makes `path` a folder of mode 0700 of this process's user, or, when root
// runs the program, of `owner`: made when missing, given to `owner` by root
// (also when an earlier run of root's left it root's), its mode tightened;
// refused when it is a symbolic link, no folder, or someone else's.
PrivateFolder MakePrivateFolder(const std::string& path, Owner owner);

// The process at the other end of a Unix socket, as the kernel saw it connect.
struct PeerCredentials {
  pid_t pid = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};
std::optional<PeerCredentials> PeerOf(int fd);

// A folder named in another one held open, opened as it is there: never
// through a symbolic link, and only when it is a folder; what it is, as the
// descriptor shows it, for judging who may have put things in it.
enum class FolderFound { Opened, Missing, NotAFolder, Failed };
struct OpenedFolder {
  FolderFound found = FolderFound::Failed;
  UniqueFd fd;        // valid when Opened
  struct stat st {};  // when Opened
  int error = 0;      // errno of a failure
};
OpenedFolder OpenFolderAt(int parentFd, const std::string& name);

enum class Reach { Connected, NoListener, Busy, Failed };
struct Connection {
  Reach reach = Reach::Failed;
  UniqueFd fd;    // valid when Connected
  int error = 0;  // errno of a failure
};
// Connects to the socket at `path`. NoListener: no socket there, or one that
// nobody listens on (left by a process that died); Busy: the listener's queue
// is full.
Connection ConnectTo(const std::string& path);
// Connects to the socket `name` in the folder held open as dirFd, whatever
// has been renamed or put in that folder's place meanwhile.
Connection ConnectAt(int dirFd, const std::string& name);

class UnixListener {
 public:
  enum class Opened { Listening, InUse, Failed };
  struct Result;

  // Listens at `path` with mode 0600. The socket is made under a name of its
  // own beside the path and renamed over it once it listens, so the path
  // never names a socket that refuses; a socket left at the path by a
  // process that died is replaced, one that a live process listens on is
  // kept (InUse). Made by root, it is given to `owner` when one is named.
  static Result Open(const std::string& path, std::optional<Owner> owner = std::nullopt);

  UnixListener(UnixListener&& other) noexcept;
  UnixListener& operator=(UnixListener&&) = delete;
  UnixListener(const UnixListener&) = delete;
  ~UnixListener();  // removes the path when it still names this listener's socket

  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  // The next waiting connection; invalid when none waits.
  UniqueFd Accept();

 private:
  UnixListener(UniqueFd fd, std::string path, dev_t dev, ino_t ino);
  UniqueFd fd_;
  std::string path_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

struct UnixListener::Result {
  Opened opened = Opened::Failed;
  std::optional<UnixListener> listener;  // when Listening
  int error = 0;                         // errno of a failure
};

}  // namespace bourse::platform
