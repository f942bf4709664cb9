// The BSO outbound: where a node's flow file and busy flag are, the flag
// taken exclusively, and flow lines added only for files not listed yet.
#include "game/league/bso_outbound.h"

#include <gtest/gtest.h>

#include "league_test_support.h"

namespace bourse::league {
namespace {

using leaguetest::Addr;

// The file name is net and node as four hex digits each: 5020 is 139c and 999 is 03e7. A point
// gets a .pnt folder named after its node and a file named by its own number in eight digits. A
// zone other than the one passed in adds its three hex digits to the folder, so zone 1 lies in
// /ob.001.
TEST(BsoOutboundTest, NodesLieWhereTheMailersLookForThem) {
  struct Case {
    const char* node;
    const char* folder;
    const char* flow;
  };
  const Case cases[] = {
      {"2:5020/999", "/ob", "/ob/139c03e7.flo"},
      {"2:5020/999.1", "/ob/139c03e7.pnt", "/ob/139c03e7.pnt/00000001.flo"},
      {"1:234/5", "/ob.001", "/ob.001/00ea0005.flo"},
      {"4095:65535/65535.65535", "/ob.fff/ffffffff.pnt", "/ob.fff/ffffffff.pnt/0000ffff.flo"},
  };
  for (const Case& c : cases) {
    const BsoNode node = NodeInOutbound("/ob/", 2, Addr(c.node));
    EXPECT_EQ(node.folder, c.folder) << c.node;
    EXPECT_EQ(FlowFilePath(node, Flavour::Normal), c.flow) << c.node;
  }
  const BsoNode node = NodeInOutbound("/ob", 2, Addr("2:5020/999"));
  EXPECT_EQ(FlowFilePath(node, Flavour::Crash), "/ob/139c03e7.clo");
  EXPECT_EQ(FlowFilePath(node, Flavour::Hold), "/ob/139c03e7.hlo");
  EXPECT_EQ(BusyFlagPath(node), "/ob/139c03e7.bsy");
}

class BsoFilesTest : public leaguetest::LeagueDirTest {};

TEST_F(BsoFilesTest, TheBusyFlagIsExclusiveAndFlowLinesAreAddedOnce) {
  const BsoNode node = NodeInOutbound(Outbound(), 21, Addr("21:1/100.2"));
  const std::string flow = FlowFilePath(node, Flavour::Normal);
  {
    // The flag lasts as long as this object: the end of the block removes the file, which is
    // checked below.
    std::optional<BusyFlag> held = BusyFlag::Take(node);
    ASSERT_TRUE(held);
    EXPECT_TRUE(leaguetest::Exists(BusyFlagPath(node)));
    EXPECT_FALSE(BusyFlag::Take(node));
    // A mailer's own lines stay as they were.
    leaguetest::Write(flow, "#/var/spool/ftn/out/0001.pkt\n~/sent/already");
    // A path already listed under another prefix, here ~, counts as listed, so two of the three
    // are added. The mailer's last line has no newline, and one must go in before the first new
    // line or the two would run together.
    EXPECT_EQ(ListInFlowFile(*held, flow, {"/a/p1.lsc", "/sent/already", "/a/p2.lsc"}), 2u);
    EXPECT_EQ(ListInFlowFile(*held, flow, {"/a/p1.lsc"}), 0u);
  }
  EXPECT_FALSE(leaguetest::Exists(BusyFlagPath(node)));
  EXPECT_EQ(leaguetest::Read(flow),
            "#/var/spool/ftn/out/0001.pkt\n~/sent/already\n^/a/p1.lsc\n^/a/p2.lsc\n");
  leaguetest::Write(FlowFilePath(node, Flavour::Hold), "^/a/p3.lsc\n");
  // Looks through the flow files of more than one flavour: p1 is in the normal one and p3 in the
  // hold one.
  EXPECT_EQ(UnlistedFiles(node, {"/a/p1.lsc", "/a/p3.lsc", "/a/p4.lsc"}),
            std::vector<std::string>{"/a/p4.lsc"});
}

}  // namespace
}  // namespace bourse::league
