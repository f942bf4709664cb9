// A node's console in this process, with a client on a real socket: keys
// from the client decoded as the sysop's, a client that stops reading never
// holding the door up and repainted once it reads again, and a user other
// than the door's refused.
#include "door/node_console.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "door/console_link.h"
#include "platform/screen_model.h"
#include "tests/support/working_dir.h"

namespace bourse::door {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A console for node 5 in a folder of its own, on the real waiter.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream("sysop.cfg") << "the file a game directory holds\n";
    auto local = [this]() -> platform::Keyboard& { return keyboard_; };
    NodeConsole::Offered offered = NodeConsole::Offer(5, {local, screen_, waiter_, clock_}, [] {
      NodeFacts f;
      f.caller = "JOHN SMITH";
      f.minutesLeft = 42;
      f.arrived = "14:05";
      return f;
    });
    console_ = std::move(offered.console);
    ASSERT_NE(console_, nullptr) << offered.problem;
  }
  void TearDown() override { console_.reset(); }

  // The sockets' folder, as the clients find it.
  static NodeSockets Sockets() {
    NodeSockets::Result found = NodeSockets::Find("", "sysop.cfg");
    EXPECT_EQ(found.found, NodeSockets::Found::Ready) << found.problem;
    return std::move(*found.sockets);
  }

  // A client attached as the watcher, its greeting taken.
  ConsoleLink AttachedClient() {
    ConsoleLink::Result r = ConsoleLink::Connect(Sockets(), 5);
    EXPECT_EQ(r.reached, ConsoleLink::Reached::Connected);
    console_->Pump();
    std::optional<Frame> hello = r.link->Receive(1s);
    EXPECT_TRUE(hello && hello->kind == FrameKind::Info);
    EXPECT_TRUE(r.link->Send(FrameKind::Watch, EncodeWatchRequest({})));
    console_->Pump();
    std::optional<Frame> attached = r.link->Receive(1s);
    EXPECT_TRUE(attached && attached->kind == FrameKind::Attached);
    EXPECT_TRUE(console_->Watched());
    return std::move(*r.link);
  }

  testing::WorkingDirectory folder_{"bourse-console"};  // first made, last removed
  platform::SystemClock clock_;
  platform::NoKeyboard keyboard_;
  platform::LocalScreen screen_;
  platform::PollWaiter waiter_{clock_};
  std::unique_ptr<NodeConsole> console_;
};

TEST_F(ConsoleTest, TheWatchersKeysAreTheSysopsAfterTheDoorWakesForThem) {
  ConsoleLink client = AttachedClient();
  ASSERT_TRUE(client.Send(FrameKind::Keys, "a\x1b[A\x1b[21~"));
  waiter_.WaitUntil(clock_.Steady() + 5s);  // the console's one descriptor wakes the wait
  platform::Keyboard& keys = console_->keys();
  keys.Pump();
  EXPECT_EQ(keys.ReadKey(), "a");
  EXPECT_TRUE(console_->LastKeyFromWatcher());
  EXPECT_EQ(keys.ReadKey(), std::string("\0H", 2)) << "Up";
  EXPECT_EQ(keys.ReadKey(), std::string("\0D", 2)) << "F10";
  EXPECT_EQ(keys.ReadKey(), "");

  // Gone: the wait sleeps to its deadline again.
  { ConsoleLink gone = std::move(client); }
  waiter_.WaitUntil(clock_.Steady() + 5s);
  keys.Pump();
  EXPECT_FALSE(console_->Watched());
  const auto start = clock_.Steady();
  waiter_.WaitUntil(start + 100ms);
  EXPECT_GE(clock_.Steady(), start + 100ms);
}

TEST_F(ConsoleTest, AWatcherThatStopsReadingNeverHoldsTheDoorAndIsRepaintedWhenItReads) {
  ConsoleLink client = AttachedClient();
  // Whole screens of changes, far more than the socket holds, with nobody reading.
  size_t drawn = 0;
  for (int round = 0; round < 1000; ++round) {
    std::string screen = "\x1b[H";
    for (int row = 0; row < 23; ++row)
      screen += std::string(80, static_cast<char>('A' + (round + row) % 26));
    screen_.Write(screen);
    screen_.Present();
    drawn += screen.size();
    console_->Pump();
  }
  // Reading it all: the client ends up showing the screen as it is now.
  platform::ScreenModel seen;
  size_t received = 0;
  for (int idle = 0; idle < 3;) {
    console_->Pump();
    std::optional<Frame> frame = client.Receive(200ms);
    if (!frame) {
      ++idle;
      continue;
    }
    ASSERT_TRUE(frame->kind == FrameKind::Screen || frame->kind == FrameKind::Repaint);
    received += frame->payload.size();
    seen.Write(frame->payload);
  }
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(seen.RowBytes(row), screen_.model().RowBytes(row)) << "row " << row;
  }
  EXPECT_LT(received, drawn / 2) << "the skipped drawings were never sent";
}

TEST(RefusalToWatch, NamesEveryUserWhoMayWatch) {
  const struct {
    uid_t doorUser, gameOwner;
    const char* text;
  } cases[] = {
      {0, 0, "Only root, the user the door runs as, may watch node 5."},
      {0, 65534,
       "Only root, the user the door runs as, or nobody, the game directory's owner, may watch "
       "node 5."},
      {65534, 65534, "Only nobody, the user the door runs as, or root may watch node 5."},
      {65534, 0, "Only nobody, the user the door runs as, or root may watch node 5."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RefusalToWatch(5, c.doorUser, c.gameOwner), c.text)
        << c.doorUser << " in a directory of " << c.gameOwner;
  }
}

TEST_F(ConsoleTest, AnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  const NodeSockets sockets = Sockets();  // found while nodes/ is still private
  // Open to all for the test: the peer's credentials are the check left.
  fs::permissions(".", fs::perms::all);
  fs::permissions("nodes", fs::perms::all);
  fs::permissions("nodes/5.sock", fs::perms::all);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    ConsoleLink::Result r = ConsoleLink::Connect(sockets, 5);
    if (r.reached != ConsoleLink::Reached::Connected) _exit(3);
    std::optional<Frame> answer = r.link->Receive(5s);
    const bool refused =
        answer && answer->kind == FrameKind::Refused &&
        answer->payload == "Only root, the user the door runs as, may watch node 5.";
    _exit(refused ? 0 : 4);
  }
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 250 && !ended; ++i) {
    console_->Pump();
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) usleep(20'000);
  }
  if (!ended) kill(child, SIGKILL);
  ASSERT_TRUE(ended && WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(console_->Watched());
}

}  // namespace
}  // namespace bourse::door
