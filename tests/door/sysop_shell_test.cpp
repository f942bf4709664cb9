// The sysop's shell at a watcher, from the door's side and on the fake
// clock: the watcher is told and waited for until it is back, and one that
// never comes back is told the visit has ended and let go once the caller's
// time is up, so a forgotten shell never holds the node.
#include "door/sysop_shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "door/console_link.h"
#include "door/node_sockets.h"
#include "tests/support/test_visit.h"
#include "tests/support/working_dir.h"

namespace bourse::door {
namespace {

using namespace std::chrono_literals;

class ShellAtWatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream("sysop.cfg") << "the file a game directory holds\n";
    t_ = std::make_unique<testing::TestVisit>(testing::TestVisitOptions{.remote = true});
    CallState& cs = t_->v().cs();
    cs.startMinute = cs.logonMinute = 14 * 60 + 5;  // the visit's start on the fake clock
    cs.minutesAllowed = 10;
    ASSERT_TRUE(t_->v().OfferConsole(3, [] {
      NodeFacts facts;
      facts.caller = "JOHN SMITH";
      return facts;
    }));
  }
  void TearDown() override { t_.reset(); }

  // A client attached as the watcher, the door's answers taken.
  ConsoleLink Attach() {
    NodeSockets::Result found = NodeSockets::Find("", "sysop.cfg");
    EXPECT_EQ(found.found, NodeSockets::Found::Ready) << found.problem;
    ConsoleLink::Result r = ConsoleLink::Connect(*found.sockets, 3);
    EXPECT_EQ(r.reached, ConsoleLink::Reached::Connected);
    t_->v().keyboard().Pump();
    std::optional<Frame> hello = r.link->Receive(1s);
    EXPECT_TRUE(hello && hello->kind == FrameKind::Info);
    EXPECT_TRUE(r.link->Send(FrameKind::Watch, EncodeWatchRequest({})));
    t_->v().keyboard().Pump();
    std::optional<Frame> attached = r.link->Receive(1s);
    EXPECT_TRUE(attached && attached->kind == FrameKind::Attached);
    return std::move(*r.link);
  }

  // The kinds of the frames that come, up to the door's end or a quiet second.
  static std::string KindsReceived(ConsoleLink& link) {
    std::string kinds;
    while (std::optional<Frame> frame = link.Receive(1s)) kinds += static_cast<char>(frame->kind);
    return kinds;
  }

  testing::WorkingDirectory folder_{"bourse-shell"};  // first made, last removed
  std::unique_ptr<testing::TestVisit> t_;
};

TEST_F(ShellAtWatcher, TheVisitGoesOnWhenTheWatcherIsBack) {
  ConsoleLink link = Attach();
  KindsReceived(link);  // the first whole drawing
  ASSERT_TRUE(link.Send(FrameKind::Back, ""));
  const auto before = t_->clock().Steady();

  RunShellAtWatcher(t_->v(), *t_->v().console());

  EXPECT_LT(t_->clock().Steady() - before, 1min);
  EXPECT_TRUE(t_->v().console()->Watched());
  EXPECT_FALSE(t_->v().console()->ShellAtWatcherRunning());
  EXPECT_EQ(KindsReceived(link), "H");
}

TEST_F(ShellAtWatcher, AWatcherNeverBackIsToldTheVisitEndedOnceTheCallersTimeIsUp) {
  ConsoleLink link = Attach();
  KindsReceived(link);
  const auto before = t_->clock().Steady();

  RunShellAtWatcher(t_->v(), *t_->v().console());

  // Ten minutes allowed, and the visit ends with fewer than two left.
  const auto waited = t_->clock().Steady() - before;
  EXPECT_GE(waited, 7min);
  EXPECT_LE(waited, 9min);
  EXPECT_FALSE(t_->v().console()->Watched());
  EXPECT_EQ(KindsReceived(link), "HE");
  EXPECT_EQ(link.ReadChunk(), FrameReader::Intake::Gone) << "and let go";
}

}  // namespace
}  // namespace bourse::door
