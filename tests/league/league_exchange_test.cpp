// The exchange of a hub and its members: packets received, merged, relayed
// and placed in the outbound; everything not a key holder's whole packet of
// this league from a member refused into bad/ with its reason in bourse.log;
// other programs' files left alone; a busy node's packets kept waiting.
#include "game/league/league_exchange.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "game/league/bso_outbound.h"
#include "league_test_support.h"
#include "platform/file_error.h"

namespace bourse::league {
namespace {

using leaguetest::Addr;
using leaguetest::Exists;
using leaguetest::kMonday;
using leaguetest::kWednesday;
using leaguetest::Read;
using leaguetest::Write;

class LeagueExchangeTest : public leaguetest::LeagueDirTest {
 protected:
  // Holds the directory lock for this one pass and gives back the counts alone. A test that needs
  // the problems as well calls RunLeaguePass itself.
  ExchangeCounts Pass(const LeagueSettings& s, platform::LocalTime now = kWednesday) {
    const platform::DirectoryLock lock;
    return RunLeaguePass(lock, s, now, {}).counts;
  }
  // A folder not made yet counts as empty, since directory_iterator would throw on it. The names
  // are sorted because a directory is listed in no set order.
  std::vector<std::string> Spooled(const char* tag) {
    std::vector<std::string> names;
    const std::string folder = std::string(kSpoolFolder) + "/" + tag;
    if (!Exists(folder)) return names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string FlowOf(const char* node) {
    return FlowFilePath(NodeInOutbound(Outbound(), 21, Addr(node)), Flavour::Normal);
  }
};

TEST_F(LeagueExchangeTest, TheHubTakesAMembersPacketAndRelaysItToTheOthers) {
  // The NO NAME line is an empty place in the list and must not become an entry, as the hub's
  // entries below show.
  Write("BOURSE.BUL", "BOURSE.BLT\r\n 800 ,Hub Player\r\n 0 ,NO NAME\r\n");
  const std::string name = Deliver(Packet("21:1/101", 10));
  Write(Inbound() + "/00010064.pkt", "a mail packet of another program");
  Write(Inbound() + "/bourse-notes.txt", "not a packet name");
  const ExchangeCounts c = Pass(Hub());
  // Three are placed: the member's packet for 21:1/102, and the hub's own packet once for each of
  // the two members.
  EXPECT_EQ(CountsText(c), "received 1, refused 0, relayed 1, placed 3, waiting 0");
  EXPECT_FALSE(Exists(Inbound() + "/" + name));
  EXPECT_TRUE(Exists(Inbound() + "/00010064.pkt"));
  EXPECT_TRUE(Exists(Inbound() + "/bourse-notes.txt"));
  // The member's packet goes on unchanged to the other member only.
  ASSERT_EQ(Spooled("21-1-102-0").size(), 2u);
  // The bytes equal what the sender signed, so the next member can check the signature as if the
  // packet had come straight from its sender.
  EXPECT_EQ(Read(std::string(kSpoolFolder) + "/21-1-102-0/" + name),
            FormatPacket(Packet("21:1/101", 10), leaguetest::kKey));
  // The sender is not sent its own packet back.
  ASSERT_EQ(Spooled("21-1-101-0").size(), 1u);  // the hub's own packet
  EXPECT_EQ(Spooled("21-1-101-0")[0].rfind("bourse-21-1-100-0-", 0), 0u);
  // Both listed for the mailer to send and delete, and league.dat holds both boards.
  EXPECT_NE(Read(FlowOf("21:1/102")).find("^" + Game() + "/spool/21-1-102-0/" + name + "\n"),
            std::string::npos);
  const LeagueStandings s = LoadStandings();
  const LeagueDate week = WeekOf(DateOf(kWednesday));
  ASSERT_NE(s.Find(week, Addr("21:1/101")), nullptr);
  ASSERT_NE(s.Find(week, Addr("21:1/100")), nullptr);
  EXPECT_EQ(s.Find(week, Addr("21:1/100"))->entries,
            (std::vector<LeagueEntry>{{"Hub Player", 800, DateOf(kWednesday)}}));
  EXPECT_NE(Read("league.blt").find("Jane Doe"), std::string::npos);
  EXPECT_NE(Read("leagueg.blt").find("\x1b[1;31;40m"), std::string::npos);
}

TEST_F(LeagueExchangeTest, ARepeatedOrOlderPacketChangesNothingAndIsNotRelayed) {
  Deliver(Packet("21:1/101", 10));
  Pass(Hub());
  const std::string before = Read("league.dat");
  // Sequence 9 is below the 10 already held. The huge score would show up in the standings if the
  // packet were merged, but 12500 must stay.
  ScorePacket older = Packet("21:1/101", 9);
  older.entries[0].score = 99999999;
  Deliver(older);
  Deliver(Packet("21:1/101", 10));
  const ExchangeCounts c = Pass(Hub());
  // Received counts the packets that pass the checks, even when they change nothing. They are
  // taken out of the inbound too, or every later pass would read them again.
  EXPECT_EQ(c.received, 2);
  EXPECT_EQ(c.relayed, 0);
  EXPECT_EQ(c.refused, 0);
  const LeagueStandings s = LoadStandings();
  EXPECT_EQ(s.Find(WeekOf(DateOf(kWednesday)), Addr("21:1/101"))->entries[0].score, 12500);
  EXPECT_TRUE(std::filesystem::is_empty(Inbound()));
  // Two new packets of one board in one pass: only the newer goes on.
  Deliver(Packet("21:1/101", 12));
  const std::string newer = Deliver(Packet("21:1/101", 13));
  const ExchangeCounts both = Pass(Hub());
  EXPECT_EQ(both.received, 2);
  // Both packets are received, but 13 replaces 12 before anything is relayed, so the other member
  // gets one file.
  EXPECT_EQ(both.relayed, 1);
  EXPECT_TRUE(Exists(std::string(kSpoolFolder) + "/21-1-102-0/" + newer));
  EXPECT_FALSE(
      Exists(std::string(kSpoolFolder) + "/21-1-102-0/" + PacketFileName(Addr("21:1/101"), 12)));
}

TEST_F(LeagueExchangeTest, TheSameScoresUnderANewerSequenceGoOnForAMemberThatLostThem) {
  const LeagueDate week = WeekOf(DateOf(kWednesday));
  Deliver(Packet("21:1/101", 10));
  Pass(Hub());
  // The entries match those of sequence 10 and only the number is higher. Relaying goes by the
  // sequence and not by a change in the scores, so a member that missed the first packet still
  // gets them.
  const std::string again = Deliver(Packet("21:1/101", 11));
  const ExchangeCounts c = Pass(Hub());
  EXPECT_EQ(c.received, 1);
  EXPECT_EQ(c.relayed, 1);
  EXPECT_TRUE(Exists(std::string(kSpoolFolder) + "/21-1-102-0/" + again));
  const LeagueStandings standings = LoadStandings();
  const BoardWeek* held = standings.Find(week, Addr("21:1/101"));
  ASSERT_NE(held, nullptr);
  // The held sequence must move up even though the scores are the same, or a repeat of 11 would
  // look new again.
  EXPECT_EQ(held->sequence, 11u);
  EXPECT_EQ(held->entries, Packet("21:1/101", 11).entries);
}

TEST_F(LeagueExchangeTest, APassGivenAHeadingRewritesThePageWithWhatItReceived) {
  const LeagueSettings one = Member("21:1/101", "One BBS");
  // The page is built from these records as well as the league's, so they are copied in from the
  // source tree. Taking one away later is what makes the page fail.
  for (const char* shipped : {"bxhighs.dat", "bxhweek.dat"}) {
    Write(shipped, Read(std::string(BOURSE_SOURCE_DIR) + "/data/" + shipped));
  }
  Write("BOURSE.BUL", "BOURSE.BLT\r\n 800 ,Ann Archer\r\n");
  std::filesystem::create_directories("bulletins");
  Deliver(Packet("21:1/102", 3));
  const LeaguePass pass{true, "", "bulletins/BOURSEG.BLT",
                        game::PageHeading{"Bourselot!", "One BBS", "", "12-23-2026", "20:15:00"}};
  // One lock serves both passes below. Pass is not used here, since it takes a lock of its own and
  // drops the problems this test reads.
  const platform::DirectoryLock lock;
  const LeaguePassResult done = RunLeaguePass(lock, one, kWednesday, pass);
  EXPECT_TRUE(done.problems.empty()) << done.problems[0];
  const std::string page = Read(game::kStandingsPage);
  EXPECT_NE(page.find("<td class=\"name\">Jane Doe</td><td>Board 21:1/102</td>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<td class=\"name\">Ann Archer</td><td>One BBS</td>"), std::string::npos);
  // A copy of the page goes into the folder of the bulletin path given in the pass, here
  // bulletins/.
  EXPECT_EQ(Read("bulletins/bourse.html"), page);

  // Records that do not read leave the page as it was; the league's own
  // files are replaced all the same.
  std::filesystem::remove("bxhighs.dat");
  // The new name tells the two passes apart: it must reach league.blt, while the page keeps the
  // text of the first pass.
  ScorePacket newer = Packet("21:1/102", 4);
  newer.entries[0].name = "Jane Newer";
  Deliver(newer);
  const LeaguePassResult left = RunLeaguePass(lock, one, kWednesday, pass);
  // The failure comes back as a problem and is not thrown, so the rest of the pass is still
  // carried out.
  ASSERT_EQ(left.problems.size(), 1u);
  EXPECT_NE(left.problems[0].find("The standings page is left as it was: Cannot open bxhighs.dat"),
            std::string::npos)
      << left.problems[0];
  EXPECT_EQ(Read(game::kStandingsPage), page);
  EXPECT_NE(Read("league.blt").find("Jane Newer"), std::string::npos);
}

TEST_F(LeagueExchangeTest, RefusedFilesGoToBadWithTheirReasonLogged) {
  struct Case {
    std::string name;
    const char* reason;
  };
  // Every file here has its own sequence, because the file name is made from the address and the
  // sequence. Two alike would overwrite each other in the inbound.
  std::vector<Case> cases;
  ScorePacket altered = Packet("21:1/101", 11);
  std::string bytes = FormatPacket(altered, leaguetest::kKey);
  // Changed after signing: 12500 becomes 92500, which still reads as a score, so only the
  // signature can refuse it.
  bytes[bytes.find("12500")] = '9';
  const std::string alteredName = PacketFileName(altered.from, altered.sequence);
  Write(Inbound() + "/" + alteredName, bytes);
  cases.push_back({alteredName, "signature does not match"});
  cases.push_back(
      {Deliver(Packet("21:1/101", 12), "another-league-key-0123"), "signature does not match"});
  // Signed with the right key, but the hub's settings list no such member.
  cases.push_back({Deliver(Packet("21:1/109", 13)), "unknown sender 21:1/109"});
  ScorePacket otherLeague = Packet("21:1/102", 14);
  otherLeague.league = "Other League";
  cases.push_back({Deliver(otherLeague), "other league"});
  // The pass runs in the week of 2026-12-21, so a week beginning in January has not come yet.
  cases.push_back({Deliver(Packet("21:1/101", 15, "2027-01-11")), "week 2027-01-11 is ahead"});
  const std::string cut = PacketFileName(Addr("21:1/101"), 16);
  Write(Inbound() + "/" + cut,
        FormatPacket(Packet("21:1/101", 16), leaguetest::kKey).substr(0, 90));
  cases.push_back({cut, "unreadable"});
  const std::string large = PacketFileName(Addr("21:1/101"), 17);
  Write(Inbound() + "/" + large, std::string(10 << 20, 'x'));
  cases.push_back({large, "too large"});
  const std::string renamed = PacketFileName(Addr("21:1/101"), 99);
  // A good packet of sequence 18 under the name for 99. The name has to agree with what is inside.
  Write(Inbound() + "/" + renamed, FormatPacket(Packet("21:1/101", 18), leaguetest::kKey));
  cases.push_back({renamed, "file name does not match"});
  const std::string link = PacketFileName(Addr("21:1/101"), 19);
  // The link's target is a regular file, so this reason shows that the link itself is judged and
  // not followed.
  ASSERT_EQ(symlink("/etc/passwd", (Inbound() + "/" + link).c_str()), 0);
  cases.push_back({link, "not a regular file"});

  const ExchangeCounts c = Pass(Hub());
  EXPECT_EQ(c.refused, static_cast<int>(cases.size()));
  EXPECT_EQ(c.received, 0);
  const std::string log = Read("bourse.log");
  for (const Case& k : cases) {
    EXPECT_FALSE(Exists(Inbound() + "/" + k.name)) << k.name;
    EXPECT_TRUE(Exists(std::string(kBadFolder) + "/" + k.name)) << k.name;
    EXPECT_NE(log.find("League packet " + k.name + " refused (" + k.reason), std::string::npos)
        << k.name << "\n"
        << log;
  }
  // Several of the refused packets named 21:1/101 as their sender, and none of them may leave a
  // trace in the standings.
  EXPECT_EQ(LoadStandings().Find(WeekOf(DateOf(kWednesday)), Addr("21:1/101")), nullptr);
  EXPECT_EQ(log.find(leaguetest::kKey), std::string::npos);
  // The same name refused again keeps the first in bad/.
  Deliver(Packet("21:1/109", 13));
  Pass(Hub());
  EXPECT_TRUE(Exists(std::string(kBadFolder) + "/" + cases[2].name + ".1"));
}

TEST_F(LeagueExchangeTest, AMemberTakesRelayedPacketsAndRefusesItsOwnAddress) {
  const LeagueSettings one = Member("21:1/101", "One BBS");
  Deliver(Packet("21:1/102", 3));  // relayed by the hub, signed by its sender
  // The signature is good, so only the sender's address refuses it: a board's own scores come from
  // its own bulletin and not from the inbound.
  const std::string own = Deliver(Packet("21:1/101", 4));
  const ExchangeCounts c = Pass(one);
  EXPECT_EQ(c.received, 1);
  EXPECT_EQ(c.refused, 1);
  EXPECT_EQ(c.relayed, 0);
  EXPECT_TRUE(Exists(std::string(kBadFolder) + "/" + own));
  // A member sends to the hub alone.
  EXPECT_EQ(Spooled("21-1-100-0").size(), 1u);
  EXPECT_EQ(Spooled("21-1-102-0").size(), 0u);
}

TEST_F(LeagueExchangeTest, ABusyNodesPacketsWaitAndArePlacedByTheNextPass) {
  const LeagueSettings one = Member("21:1/101", "One BBS");
  const BsoNode hub = NodeInOutbound(Outbound(), 21, Addr("21:1/100"));
  {
    // The test plays the mailer and keeps the hub's flag through both passes in this block.
    std::optional<BusyFlag> mailer = BusyFlag::Take(hub);
    ASSERT_TRUE(mailer);
    const ExchangeCounts c = Pass(one);
    // The member's packet is made and kept in the spool, but not listed for the mailer while the
    // flag is held.
    EXPECT_EQ(c.waiting, 1);
    EXPECT_EQ(c.placed, 0);
    EXPECT_FALSE(Exists(FlowOf("21:1/100")));
    EXPECT_TRUE(Exists(BusyFlagPath(hub)));  // still the mailer's
    platform::LocalTime later = kWednesday;
    later.minute += 5;
    Write("BOURSE.BUL", "BOURSE.BLT\r\n 800 ,Ann\r\n");
    // Waiting counts what the spool still holds and not just this pass's packet: the first one and
    // the new one make two.
    EXPECT_EQ(Pass(one, later).waiting, 2);
  }
  platform::LocalTime later = kWednesday;
  later.minute += 10;
  const ExchangeCounts c = Pass(one, later);  // the two that waited and its own
  EXPECT_EQ(c.waiting, 0);
  EXPECT_EQ(c.placed, 3);
  // The pass takes the flag itself to write the flow file and must release it, or the mailer would
  // find the hub busy.
  EXPECT_FALSE(Exists(BusyFlagPath(hub)));
  const std::string flow = Read(FlowOf("21:1/100"));
  // Each line added to the flow file begins with ^, so counting that sign counts the packets
  // listed.
  EXPECT_EQ(std::count(flow.begin(), flow.end(), '^'), 3);
}

TEST_F(LeagueExchangeTest, OwnScoresKeepTheirDatesAndSequencesOnlyGrow) {
  const LeagueSettings one = Member("21:1/101", "One BBS");
  Write("BOURSE.BUL", "BOURSE.BLT\r\n 800 ,Ann\r\n 0 ,NO NAME\r\n");
  Pass(one, kMonday);
  Write("BOURSE.BUL", "BOURSE.BLT\r\n 900 ,Bob\r\n 800 ,Ann\r\n");
  Pass(one, kWednesday);
  const LeagueStandings s = LoadStandings();
  const BoardWeek* own = s.Find(WeekOf(DateOf(kWednesday)), Addr("21:1/101"));
  ASSERT_NE(own, nullptr);
  // Ann's score is the same in both passes and keeps its Monday date, while Bob is new and gets
  // Wednesday's. Stamping the whole list on each pass would lose the day a score was made.
  EXPECT_EQ(own->entries, (std::vector<LeagueEntry>{{"Bob", 900, DateOf(kWednesday)},
                                                    {"Ann", 800, DateOf(kMonday)}}));
  // Every pass sends, with nothing new too; a clock set back still sends a
  // higher sequence.
  const uint64_t sent = s.lastSent();
  // The packets of the two earlier passes are still in the spool, but they are already in the flow
  // file, so only the new one counts as placed.
  EXPECT_EQ(Pass(one, kWednesday).placed, 1);
  EXPECT_EQ(Spooled("21-1-100-0").size(), 3u);
  EXPECT_EQ(LoadStandings().lastSent(), sent + 1);
  Pass(one, kMonday);
  // The clock goes back from Wednesday to Monday and the number still rises by one. A lower one
  // would be taken by the other boards as an older packet and change nothing.
  EXPECT_EQ(LoadStandings().lastSent(), sent + 2);
  EXPECT_EQ(Spooled("21-1-100-0").size(), 4u);
}

TEST_F(LeagueExchangeTest, AMistypedOutboundOrInboundIsAnErrorAndThePacketWaits) {
  LeagueSettings one = Member("21:1/101", "One BBS");
  one.outbound = Outbound() + "-typo";
  try {
    Pass(one);
    ADD_FAILURE() << "no error";
  } catch (const platform::FileError& e) {
    EXPECT_EQ(e.path(), one.outbound);
  }
  // A folder made from the mistyped path would take packets that no mailer ever looks for.
  EXPECT_FALSE(Exists(one.outbound)) << "made the mistyped folder";
  // The packet is in the spool before the outbound is used, so the error does not lose it.
  EXPECT_EQ(Spooled("21-1-100-0").size(), 1u);
  one.outbound = Outbound();
  one.inbound = Inbound() + "-typo";
  EXPECT_THROW(Pass(one), platform::FileError);
  one.inbound = Inbound();
  // Three passes ran before and including this one, yet two packets are placed: the pass with the
  // wrong inbound stopped before it made one.
  EXPECT_EQ(Pass(one).placed, 2);  // the one that waited, and this pass's
}

}  // namespace
}  // namespace bourse::league
