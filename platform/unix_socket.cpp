// Unix sockets: the private folder, the listener and its hand-over from a
// dead owner, what root makes given to the user it is for, a folder opened for judging, connecting,
// and the peer's credentials.
#include "platform/unix_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/retry.h"

namespace bourse::platform {
namespace {

constexpr int kBacklog = 4;
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateSocketMode = 0600;

// The address of a path; false when the path does not fit.
bool AddressOf(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

UniqueFd NewSocket() {
  return UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

// The name the socket is made under before it takes the path over: beside
// it, hidden, and this process's own.
std::string ScratchName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + "." + std::to_string(getpid());
}

// Gives the socket just made at `path` to `owner` (root only). It is held by
// a descriptor of the entry itself, no link followed, and given only when it
// is a socket with no other name: a hard link put in its place meanwhile
// names a file of someone else's, which must stay theirs.
int GiveSocket(const std::string& path, Owner owner) {
  UniqueFd entry(open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!entry.valid() || fstat(entry.get(), &st) != 0) return errno;
  if (!S_ISSOCK(st.st_mode) || st.st_nlink != 1) return EPERM;
  if (st.st_uid == owner.uid && st.st_gid == owner.gid) return 0;
  return fchownat(entry.get(), "", owner.uid, owner.gid, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

UnixListener::Result NotOpened(int error) {
  return {UnixListener::Opened::Failed, std::nullopt, error};
}

}  // namespace

PrivateFolder MakePrivateFolder(const std::string& path, Owner owner) {
  PrivateFolder folder;
  auto failed = [&folder](FolderState state) {
    folder.state = state;
    folder.error = errno;
    return folder;
  };
  if (mkdir(path.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
    return failed(FolderState::Failed);
  }
  UniqueFd dir(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.valid()) {
    if (errno == ENOTDIR || errno == ELOOP) return failed(FolderState::NotAFolder);
    // Another user's folder that this one may not even open.
    const int error = errno;
    if (lstat(path.c_str(), &folder.st) == 0 && S_ISDIR(folder.st.st_mode) &&
        folder.st.st_uid != geteuid()) {
      folder.state = FolderState::NotOurs;
      return folder;
    }
    errno = error;
    return failed(FolderState::Failed);
  }
  if (fstat(dir.get(), &folder.st) != 0) return failed(FolderState::Failed);
  const bool root = geteuid() == 0;
  const uid_t holder = folder.st.st_uid;
  if (root ? holder != owner.uid && holder != 0 : holder != geteuid()) {
    folder.state = FolderState::NotOurs;
    return folder;
  }
  // Through the descriptor: whatever is renamed meanwhile, only this folder changes.
  if (root && (holder != owner.uid || folder.st.st_gid != owner.gid)) {
    if (fchown(dir.get(), owner.uid, owner.gid) != 0) return failed(FolderState::Failed);
  }
  if ((folder.st.st_mode & 07777) != kPrivateFolderMode &&
      fchmod(dir.get(), kPrivateFolderMode) != 0) {
    return failed(FolderState::Failed);
  }
  fstat(dir.get(), &folder.st);
  folder.state = FolderState::Ready;
  return folder;
}

std::optional<PeerCredentials> PeerOf(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) {
    return std::nullopt;
  }
  return PeerCredentials{cred.pid, cred.uid, cred.gid};
}

OpenedFolder OpenFolderAt(int parentFd, const std::string& name) {
  OpenedFolder folder;
  folder.fd =
      UniqueFd(openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.fd.valid()) {
    folder.error = errno;
    folder.found = folder.error == ENOENT                             ? FolderFound::Missing
                   : folder.error == ENOTDIR || folder.error == ELOOP ? FolderFound::NotAFolder
                                                                      : FolderFound::Failed;
    return folder;
  }
  if (fstat(folder.fd.get(), &folder.st) != 0) {
    folder.error = errno;
    folder.fd.Reset();
    return folder;
  }
  folder.found = FolderFound::Opened;
  return folder;
}

Connection ConnectTo(const std::string& path) {
  sockaddr_un address;
  if (!AddressOf(path, address)) return {Reach::Failed, {}, ENAMETOOLONG};
  UniqueFd fd = NewSocket();
  if (!fd.valid()) return {Reach::Failed, {}, errno};
  const int r = RetryOnInterrupt([&] {
    return connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  });
  if (r == 0) return {Reach::Connected, std::move(fd), 0};
  const int error = errno;
  switch (error) {
    case ENOENT:
    case ECONNREFUSED:
      return {Reach::NoListener, {}, error};
    case EAGAIN:
      return {Reach::Busy, {}, error};
    default:
      return {Reach::Failed, {}, error};
  }
}

Connection ConnectAt(int dirFd, const std::string& name) {
  // connect() takes no folder descriptor; the folder's entry in /proc names
  // the very folder the descriptor holds.
  if (name.empty() || name.find('/') != std::string::npos) return {Reach::Failed, {}, EINVAL};
  Connection c = ConnectTo("/proc/self/fd/" + std::to_string(dirFd) + "/" + name);
  struct stat st {};
  if (c.reach == Reach::NoListener && c.error == ENOENT &&
      fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    c.reach = Reach::Failed;  // the socket is there: /proc is not
  }
  return c;
}

UnixListener::Result UnixListener::Open(const std::string& path, std::optional<Owner> owner) {
  const std::string scratch = ScratchName(path);
  sockaddr_un address;
  if (!AddressOf(scratch, address)) return NotOpened(ENAMETOOLONG);
  UniqueFd fd = NewSocket();
  if (!fd.valid()) return NotOpened(errno);
  unlink(scratch.c_str());  // left by an earlier process of this number that died
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return NotOpened(errno);
  }
  auto dropScratch = [&](int error) {
    unlink(scratch.c_str());
    return NotOpened(error);
  };
  if (chmod(scratch.c_str(), kPrivateSocketMode) != 0) return dropScratch(errno);
  if (owner && geteuid() == 0) {
    if (const int error = GiveSocket(scratch, *owner)) return dropScratch(error);
  }
  if (listen(fd.get(), kBacklog) != 0) return dropScratch(errno);

  const Connection existing = ConnectTo(path);
  if (existing.reach == Reach::Connected || existing.reach == Reach::Busy) {
    unlink(scratch.c_str());
    return {Opened::InUse, std::nullopt, 0};
  }
  if (rename(scratch.c_str(), path.c_str()) != 0) return dropScratch(errno);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return NotOpened(errno);
  return {Opened::Listening, UnixListener(std::move(fd), path, st.st_dev, st.st_ino), 0};
}

UnixListener::UnixListener(UniqueFd fd, std::string path, dev_t dev, ino_t ino)
    : fd_(std::move(fd)), path_(std::move(path)), dev_(dev), ino_(ino) {}

UnixListener::UnixListener(UnixListener&& other) noexcept
    : fd_(std::move(other.fd_)), path_(std::move(other.path_)), dev_(other.dev_), ino_(other.ino_) {
  other.path_.clear();
}

UnixListener::~UnixListener() {
  if (path_.empty() || !fd_.valid()) return;
  // A later visit may have taken the path over already (this one hung): its
  // socket stays.
  struct stat st {};
  if (lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) {
    unlink(path_.c_str());
  }
}

UniqueFd UnixListener::Accept() {
  return UniqueFd(RetryOnInterrupt(
      [&] { return accept4(fd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); }));
}

}  // namespace bourse::platform
