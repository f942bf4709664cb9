// The Unix socket owners and the event set: the private folder's rules, the
// listener's hand-over from a dead owner and its removal, the peer's
// credentials, and a member that hangs up leaving the set quiet.
#include "platform/unix_socket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/event_set.h"

namespace bourse::platform {
namespace {

namespace fs = std::filesystem;

// Gives each test a new folder under /tmp and removes it with its contents afterwards, so socket
// names cannot collide between tests.
class SocketFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char name[] = "/tmp/bourse-socket-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string At(const std::string& name) const { return (dir_ / name).string(); }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // lstat describes the entry itself, so a symbolic link would show up as a link and not as its
    // target.
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
  }

  fs::path dir_;
};

// A socket at `path` that nobody listens on, as a process that died leaves it.
void LeaveDeadSocket(const std::string& path) {
  // Closing a bound Unix socket does not remove its name. The descriptor closes when this function
  // returns, and the file stays behind with nobody answering.
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // The structure was zeroed and one byte is held back, so the copied path always ends in a null
  // byte.
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  ASSERT_EQ(bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
}

// A timeout of 0 asks for the state at this moment without waiting. A hang-up or error counts too,
// since poll reports those unasked and revents is not looked at.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST_F(SocketFolder, APrivateFolderIsMadeOrTightenedAndOnlyEverAFolderOfOurs) {
  const Owner me{geteuid(), getegid()};
  EXPECT_EQ(MakePrivateFolder(At("nodes"), me).state, FolderState::Ready);
  // The mask drops the file type and keeps the permission bits together with set-user-ID,
  // set-group-ID and sticky, so none of those may be set either.
  EXPECT_EQ(ModeOf(At("nodes")) & 07777, 0700u);
  // Loosens the folder on purpose: the second call must accept an existing folder of ours and
  // bring it back to 0700.
  ASSERT_EQ(chmod(At("nodes").c_str(), 0755), 0);
  EXPECT_EQ(MakePrivateFolder(At("nodes"), me).state, FolderState::Ready);
  EXPECT_EQ(ModeOf(At("nodes")) & 07777, 0700u);

  fs::create_directory(dir_ / "elsewhere");
  // The link leads to a real folder with the right owner and is still refused, so the path itself
  // is judged and the link is not followed.
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "link");
  EXPECT_EQ(MakePrivateFolder(At("link"), me).state, FolderState::NotAFolder);
  std::ofstream(dir_ / "file") << "x";
  EXPECT_EQ(MakePrivateFolder(At("file"), me).state, FolderState::NotAFolder);
  // Giving a folder to another user takes root, so this part is passed over in an ordinary run.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(At("elsewhere").c_str(), 65534, 65534), 0);
    const PrivateFolder refused = MakePrivateFolder(At("elsewhere"), me);
    EXPECT_EQ(refused.state, FolderState::NotOurs);
    EXPECT_EQ(refused.st.st_uid, 65534u) << "the holder, for the sysop";
  }
}

TEST_F(SocketFolder, WhatRootMakesIsGivenToTheOwnerAndAnotherUsersFolderStaysRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives files away";
  // Plain numbers are enough, as chown does not need an account to exist for them. They differ
  // from each other so that a swapped user and group would show.
  const Owner board{4242, 4243};
  struct stat st {};
  // Made now, and left root's by an earlier run: both given to the owner.
  ASSERT_EQ(mkdir(At("left").c_str(), 0700), 0);
  for (const char* name : {"made", "left"}) {
    EXPECT_EQ(MakePrivateFolder(At(name), board).state, FolderState::Ready) << name;
    ASSERT_EQ(lstat(At(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, board.uid) << name;
    EXPECT_EQ(st.st_gid, board.gid) << name;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << name;
  }
  // The socket file is handed over like its folder: root creates it, and the owner must end up
  // holding it with mode 0600.
  UnixListener::Result listening = UnixListener::Open(At("made/3.sock"), board);
  ASSERT_EQ(listening.opened, UnixListener::Opened::Listening);
  ASSERT_EQ(lstat(At("made/3.sock").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, board.uid);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // Owned by neither root nor the board, unlike "left" above. The call must refuse it without
  // taking it over, even though root would be able to.
  ASSERT_EQ(mkdir(At("theirs").c_str(), 0700), 0);
  ASSERT_EQ(chown(At("theirs").c_str(), 65534, 65534), 0);
  EXPECT_EQ(MakePrivateFolder(At("theirs"), board).state, FolderState::NotOurs);
  ASSERT_EQ(lstat(At("theirs").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u) << "left as it was";
}

TEST_F(SocketFolder, AListenerTakesADeadSocketOverKeepsALiveOneAndRemovesItsOwn) {
  const std::string path = At("3.sock");
  LeaveDeadSocket(path);
  // A socket file without a listener gives the same answer as a missing path, which is checked at
  // the end of this test.
  EXPECT_EQ(ConnectTo(path).reach, Reach::NoListener);

  UnixListener::Result first = UnixListener::Open(path);
  ASSERT_EQ(first.opened, UnixListener::Opened::Listening);
  EXPECT_TRUE(S_ISSOCK(ModeOf(path)));
  EXPECT_EQ(ModeOf(path) & 07777, 0600u);
  EXPECT_EQ(fs::directory_iterator(dir_)->path().filename(), "3.sock") << "no scratch name left";

  // A second listener for a path in use keeps its hands off it (the
  // connection it tried the path with waits to be taken).
  EXPECT_EQ(UnixListener::Open(path).opened, UnixListener::Opened::InUse);
  // Takes the connection left by the refused Open out of the queue. Otherwise the Accept below
  // would return that one instead of the connection made by ConnectTo.
  EXPECT_TRUE(first.listener->Accept().valid());

  Connection c = ConnectTo(path);
  ASSERT_EQ(c.reach, Reach::Connected);
  UniqueFd accepted = first.listener->Accept();
  ASSERT_TRUE(accepted.valid());
  // With an empty queue Accept returns an invalid descriptor at once instead of blocking.
  EXPECT_FALSE(first.listener->Accept().valid()) << "nobody else waits";
  const std::optional<PeerCredentials> peer = PeerOf(accepted.get());
  ASSERT_TRUE(peer.has_value());
  // Both ends belong to this process, so the peer's user and process numbers must be its own.
  EXPECT_EQ(peer->uid, geteuid());
  EXPECT_EQ(peer->pid, getpid());

  // Destroying the listener also removes its socket file, so the path is free afterwards.
  first.listener.reset();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(ConnectTo(path).reach, Reach::NoListener);
}

TEST_F(SocketFolder, AListenerLeavesThePathToTheOneThatTookItOver) {
  const std::string path = At("3.sock");
  UnixListener::Result hung = UnixListener::Open(path);
  ASSERT_EQ(hung.opened, UnixListener::Opened::Listening);
  // The path now names another socket (a later visit on the node).
  ASSERT_EQ(unlink(path.c_str()), 0);
  UnixListener::Result later = UnixListener::Open(path);
  ASSERT_EQ(later.opened, UnixListener::Opened::Listening);
  // The old owner goes last and must leave the file alone, since the same name now leads to the
  // newer socket. Removing by name without a check would cut off the later listener.
  hung.listener.reset();
  EXPECT_EQ(ConnectTo(path).reach, Reach::Connected);
}

TEST(EventSet, TellsWhatIsReadyAndIsQuietOnceAHungUpMemberLeaves) {
  EventSet set;
  ASSERT_TRUE(set.valid());
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
  UniqueFd mine(sv[0]), peer(sv[1]);
  ASSERT_TRUE(set.Add(mine.get(), Interest::Read));
  // The set has a descriptor of its own that becomes readable when a member is ready, so a whole
  // set can be watched by a single poll.
  EXPECT_FALSE(Readable(set.fd()));
  EXPECT_TRUE(set.ReadyNow().empty());

  // Nothing has been sent, so the socket's buffer has room and write interest is satisfied
  // immediately.
  ASSERT_TRUE(set.Change(mine.get(), Interest::ReadAndWrite));
  ASSERT_TRUE(Readable(set.fd())) << "a member that may write is ready";
  std::vector<Readiness> ready = set.ReadyNow();
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_TRUE(ready[0].writable);
  EXPECT_FALSE(ready[0].readable);
  // Back to reading alone; with write interest kept, the set would stay ready all the time.
  ASSERT_TRUE(set.Change(mine.get(), Interest::Read));
  EXPECT_FALSE(Readable(set.fd()));

  // Closing the other end is reported as a hang-up though only read interest was asked for.
  peer.Reset();
  ready = set.ReadyNow();
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].fd, mine.get());
  EXPECT_TRUE(ready[0].hungUp);
  // A hang-up does not pass while the socket stays open, so a member left in the set would keep
  // waking its watcher.
  set.Remove(mine.get());
  EXPECT_FALSE(Readable(set.fd())) << "a hung-up member that left wakes nobody";
}

}  // namespace
}  // namespace bourse::platform
