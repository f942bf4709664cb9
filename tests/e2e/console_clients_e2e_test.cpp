// `bourse WATCH` and `bourse WHO` as the sysop runs them, against what
// another user can leave in a game directory: a socket planted by another
// user, a nodes/ folder moved aside or replaced under a live visit, and a
// listener of the board's own user whose drawing carries sequences no
// renderer makes. And both commands finding the game directory from
// elsewhere, or saying that they cannot.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/os.h"
#include "tests/e2e/console_fixtures.h"
#include "tests/e2e/pty_door.h"

namespace {

using namespace bourse::e2e;
using bourse::platform::ScreenModel;

// Used with the next id for a second user distinct from the one running the test. Taking on these
// ids, or giving them a file, needs root, so what depends on them is skipped otherwise.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// A frame as a node's console writes it: kind, length high byte first, payload.
std::string FrameOf(char kind, const std::string& payload) {
  // The two length bytes hold payloads up to 65535 bytes. A payload of 55 bytes gives kind, 0, 55
  // and then the text; one of 300 gives 1 and 44, since 300 is 1 * 256 + 44.
  std::string frame(1, kind);
  frame += static_cast<char>(payload.size() >> 8);
  frame += static_cast<char>(payload.size() & 0xFF);
  return frame + payload;
}

// A listener that is not the door, run as `uid`: it greets every client as a
// node's console would, attaches it, sends `drawing` as the whole screen and
// says the visit has ended.
class Impostor {
 public:
  // Returns once the child listens, so a test may connect or move the socket straight away. The
  // child never comes back from Serve, so it cannot run on into the test's own code.
  Impostor(const fs::path& path, uid_t uid, const std::string& drawing) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      Serve(path, uid, drawing, ready[1]);
    }
    // With the parent's copy of the write end closed, a child that exits early makes the read
    // below return 0 and the check fail; left open, that read would wait forever.
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the impostor did not listen";
    close(ready[0]);
  }
  // Serve loops without end, so the child has to be killed; waitpid then collects it so that no
  // zombie remains.
  ~Impostor() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // A copy would kill and wait for the same process a second time.
  Impostor(const Impostor&) = delete;
  Impostor& operator=(const Impostor&) = delete;

 private:
  // Every way out is _exit, which skips the exit handlers and the buffered output the child
  // inherited from the test program.
  [[noreturn]] static void Serve(const fs::path& path, uid_t uid, const std::string& drawing,
                                 int ready) {
    // The group goes first, because after setuid has given up root setgid would be refused. Both
    // come before the socket is made, so that it is created and listens as `uid`. With the test's
    // own uid nothing changes and root is not needed.
    if (uid != geteuid() && (setgid(kNogroup) != 0 || setuid(uid) != 0)) _exit(2);
    signal(SIGPIPE, SIG_IGN);  // clients that refuse it close before it speaks
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the field holds keeps the last zero of `address{}` as the
    // terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The ready byte is written last, and only if bind and listen have succeeded.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0 || write(ready, "r", 1) != 1) {
      _exit(3);
    }
    const std::string facts = "version=1\nnode=3\ncaller=IMPOSTOR\nleft=60\narrived=14:05\n";
    // All four frames go out in one write, without waiting for the client to ask for anything. The
    // closing 'E' frame has no payload and is just three bytes: E, 0, 0.
    const std::string said =
        FrameOf('I', facts) + FrameOf('A', facts) + FrameOf('P', drawing) + FrameOf('E', "");
    for (;;) {
      const int client = accept(listener, nullptr, nullptr);
      if (client < 0) continue;
      // Reading until the client closes keeps the connection open while it takes in the frames.
      // Clients are served one at a time; others wait in the listen queue.
      if (write(client, said.data(), said.size()) == static_cast<ssize_t>(said.size())) {
        char sink[256];
        while (read(client, sink, sizeof sink) > 0) {
        }
      }
      close(client);
    }
  }
  pid_t pid_ = -1;
};

void MakePrivateNodesFolder(const GameDir& dir) {
  fs::create_directory(dir.path() / "nodes");
  // Sets the mode to exactly 0700 whatever the umask, since a folder open to the group is refused
  // for that alone.
  fs::permissions(dir.path() / "nodes", fs::perms::owner_all);
}

TEST(ConsoleClients, ASocketPlantedByAnotherUserIsRefusedByWatchAndWho) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
  GameDir dir;
  MakePrivateNodesFolder(dir);
  // Made where the other user may write, then moved in as the planted socket.
  fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
  const fs::path drop = dir.path() / "drop";
  fs::create_directory(drop);
  // Binding a socket creates a file, so the other user must own the folder it is made in; nodes/
  // itself is closed to them.
  ASSERT_EQ(chown(drop.c_str(), kNobody, kNogroup), 0);
  const Impostor impostor(drop / "3.sock", kNobody, "\x1b[2JPLANTED");
  // Renaming moves only the name: the listener stays bound, and a connection through the new path
  // reaches the same process.
  fs::rename(drop / "3.sock", dir.path() / "nodes/3.sock");
  const std::string nobody = bourse::platform::UserNameOf(kNobody);

  Watcher w(dir);
  EXPECT_EQ(w.terminal.WaitForExit(w.door), 1);
  EXPECT_NE(w.terminal.received().find("The socket of node 3 is not the door's: it listens as " +
                                       nobody + ". Not attached."),
            std::string::npos)
      << w.terminal.received();
  // Neither the drawing nor the caller's name from the greeting may show, though the impostor
  // sends both at once.
  EXPECT_EQ(w.terminal.received().find("PLANTED"), std::string::npos);
  EXPECT_EQ(w.terminal.received().find("IMPOSTOR"), std::string::npos);
  EXPECT_EQ(Who(dir),
            "Node  Caller                     Left  Arrived  Watched\n"
            "   3  (its socket is not the door's: it listens as " +
                nobody + ")\n");
}

TEST(ConsoleClients, ANodesFolderThatIsNotTheOwnersPrivateOneIsRefusedUnderALiveVisit) {
  GameDir dir;
  CallerVisit visit(dir);
  const fs::path nodes = dir.path() / "nodes";
  const fs::path moved = dir.path() / "nodes.moved";
  const std::string me = Me();
  // Put back as the door left it.
  const auto moveBack = [&] {
    // When `nodes` is the symbolic link, remove_all deletes just the link and leaves the folder it
    // points to, which is then renamed back.
    fs::remove_all(nodes);
    fs::rename(moved, nodes);
  };
  const struct {
    const char* what;
    bool needsRoot;
    std::function<void()> apply;
    std::function<void()> undo;
    std::string says;
  } cases[] = {
      {"moved aside, another user's folder in its place", true,
       [&] {
         fs::rename(nodes, moved);
         fs::create_directory(nodes);
         fs::permissions(nodes, fs::perms::owner_all);
         EXPECT_EQ(chown(nodes.c_str(), kNobody, kNogroup), 0);
       },
       moveBack,
       nodes.string() + " belongs to " + bourse::platform::UserNameOf(kNobody) +
           " with mode 0700: nothing in it is the door's. It must be " + me + "'s"},
      {"moved aside, a symbolic link in its place", false,
       [&] {
         // The link leads to the door's real folder with owner and mode untouched, so only the
         // link itself can be the ground for refusal.
         fs::rename(nodes, moved);
         fs::create_directory_symlink(moved, nodes);
       },
       moveBack, nodes.string() + " is a symbolic link or no folder: nothing in it is the door's."},
      {"opened to the group", false,
       [&] { fs::permissions(nodes, fs::perms::group_all, fs::perm_options::add); },
       [&] { fs::permissions(nodes, fs::perms::owner_all); },
       nodes.string() + " belongs to " + me + " with mode 0770: nothing in it is the door's."},
  };
  for (const auto& c : cases) {
    // Leaves out just the case that needs chown; the others still run as an ordinary user.
    if (c.needsRoot && geteuid() != 0) continue;
    c.apply();
    {
      Watcher w(dir);
      EXPECT_EQ(w.terminal.WaitForExit(w.door), 1) << c.what;
      EXPECT_NE(w.terminal.received().find(c.says), std::string::npos) << c.what << "\n"
                                                                       << w.terminal.received();
    }
    const WhoSaid who = RunWho(dir);
    EXPECT_EQ(who.exitCode, 1) << c.what;
    // A prefix is enough, as `says` may stop partway through the message.
    EXPECT_TRUE(who.text.starts_with(c.says)) << c.what << "\n" << who.text;
    // Put back, the same commands reach the visit again.
    c.undo();
    // Also makes sure that the next case starts from a working folder.
    EXPECT_NE(Who(dir).find("   3  JOHN SMITH"), std::string::npos) << c.what;
  }
}

TEST(ConsoleClients, OnlyTheRenderersDrawingReachesTheWatchersTerminal) {
  GameDir dir;
  MakePrivateNodesFolder(dir);
  // Run as the test's own user, so the socket's owner is no reason to refuse it and the drawing
  // gets as far as the filter. The literal is split after \x9b because a hex escape takes in every
  // hex digit that follows, and the 5 would become part of it.
  const Impostor impostor(dir.path() / "nodes/3.sock", geteuid(),
                          "\x1b[0m\x1b[2J\x1b[1;1HSHOWN\x1b]2;owned title\x07"
                          "\x1b]52;c;Zm9v\x07\x1b[6n\x1bP+q544e\x1b\\\x1b[21t\x1b[?1049l"
                          "\x9b"
                          "5i\x1b[2;1H AFTER");
  Watcher w(dir);
  EXPECT_EQ(w.terminal.WaitForExit(w.door), 0);
  const std::string& seen = w.terminal.received();
  EXPECT_NE(seen.find("SHOWN"), std::string::npos) << seen;
  // Text after the dropped sequences must still arrive, with its cursor move intact.
  EXPECT_NE(seen.find("\x1b[2;1H AFTER"), std::string::npos) << seen;
  EXPECT_NE(seen.find("The visit on node 3 has ended."), std::string::npos) << seen;
  // Fragments are searched for, so a sequence let through in part fails too: "]52;" is found even
  // without its leading escape.
  for (const char* dropped : {"owned title", "]52;", "\x1b[6n", "\x1bP", "\x1b[21t"}) {
    EXPECT_EQ(seen.find(dropped), std::string::npos) << dropped << " reached the terminal";
  }
}

TEST(ConsoleClients, WhoAndWatchFindTheGameNamedOrSayThatTheFolderIsNoGameDirectory) {
  GameDir dir;
  CallerVisit visit(dir);
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directory(elsewhere);

  // The last argument is the folder the command runs in; with no directory named, that is where it
  // looks for sysop.cfg.
  const WhoSaid lost = RunWho(dir, {}, elsewhere.string());
  EXPECT_EQ(lost.exitCode, 1);
  EXPECT_EQ(lost.text, elsewhere.string() +
                           " is no game directory: it holds no sysop.cfg.\n"
                           "Run bourse WHO in the game directory, or name it: bourse WHO DIR\n");
  {
    Watcher w(dir, SysopEnvironment("7"), {}, elsewhere.string());
    EXPECT_EQ(w.terminal.WaitForExit(w.door), 1);
    EXPECT_NE(w.terminal.received().find("Run bourse WATCH 3 in the game directory, or name it: "
                                         "bourse WATCH 3 DIR"),
              std::string::npos)
        << w.terminal.received();
  }

  const WhoSaid named = RunWho(dir, {dir.path().string()}, elsewhere.string());
  EXPECT_EQ(named.exitCode, 0);
  EXPECT_NE(named.text.find("   3  JOHN SMITH"), std::string::npos) << named.text;
  Watcher w(dir, SysopEnvironment("7"), {dir.path().string()}, elsewhere.string());
  EXPECT_TRUE(w.terminal.Shows(24, 1, "3 (19200E) JOHN SMITH"));
  // This key ends the watching with exit code 0 while the visit is still open.
  ASSERT_TRUE(w.terminal.Send("\x1d"));
  EXPECT_EQ(w.terminal.WaitForExit(w.door), 0);
}

}  // namespace
