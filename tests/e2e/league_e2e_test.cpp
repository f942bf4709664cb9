// League play between three boards on this machine, a hub and two members,
// each a game directory with its own binkd on loopback ports chosen free at
// the start, with session passwords: plays on every board, `bourse LEAGUE`
// and binkd's polls until all three show the same standings, on their web
// pages too; the hub's mailer down while a member plays; a member the hub
// refused until its sysop added it; forged and broken packets sent through
// the mailer; a busy flag held while LEAGUE runs; LEAGUE racing a play.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/fd.h"
#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"

namespace {

using namespace bourse::e2e;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kBinkd = "/usr/sbin/binkd";
constexpr const char* kKey = "e2e-league-key-0123456789";

std::string ReadAll(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// Free loopback ports: each bound by the kernel's choice, all held until all
// are chosen, then let go for binkd to take.
std::array<int, 3> FreePorts() {
  std::array<bourse::platform::UniqueFd, 3> held;
  std::array<int, 3> ports{};
  for (size_t i = 0; i < held.size(); ++i) {
    held[i] = bourse::platform::UniqueFd(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    EXPECT_EQ(bind(held[i].get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(getsockname(held[i].get(), reinterpret_cast<sockaddr*>(&a), &size), 0);
    ports[i] = ntohs(a.sin_port);
  }
  return ports;
}

struct Ran {
  int exit = -1;
  std::string out;
};

// One board: a game directory, its mailer's outbound and inbound beside it,
// its league.cfg and binkd.cfg, and its binkd while it runs.
class Board {
 public:
  Board(std::string address, std::string name, int port)
      : address_(std::move(address)), name_(std::move(name)), port_(port) {
    fs::create_directories(Mail() / "outbound");
    fs::create_directories(Mail() / "inbound");
    fs::create_directories(Mail() / "insecure");
  }
  ~Board() {
    StopMailer();
    std::error_code ignored;
    fs::remove_all(mail_.path(), ignored);
  }
  const GameDir& game() const { return game_; }
  fs::path Game() const { return game_.path(); }
  fs::path Mail() const { return mail_.path(); }
  fs::path Inbound() const { return Mail() / "inbound"; }
  fs::path Outbound() const { return Mail() / "outbound"; }
  const std::string& address() const { return address_; }
  const std::string& name() const { return name_; }
  int port() const { return port_; }

  void WriteLeagueCfg(const std::string& hub, const std::vector<const Board*>& members) {
    std::string cfg = "league = E2E League\naddress = " + address_ + "\nboard = " + name_ +
                      "\nhub = " + hub + "\nkey = " + kKey + "\noutbound = " + Outbound().string() +
                      "\ninbound = " + Inbound().string() + "\n";
    for (const Board* m : members) cfg += "member = " + m->address() + " " + m->name() + "\n";
    WriteAll(Game() / "league.cfg", cfg);
    fs::permissions(Game() / "league.cfg", fs::perms::owner_read | fs::perms::owner_write);
  }
  // The mailer knows its peers with a password for each link.
  void WriteBinkdCfg(const std::vector<std::pair<const Board*, std::string>>& peers) {
    std::string cfg = "domain fidonet " + Outbound().string() + " 21\naddress " + address_ +
                      "@fidonet\nsysname \"" + name_ +
                      "\"\nsysop \"Sysop\"\nlocation \"Loopback\"\n"
                      "nodeinfo 115200,TCP,BINKP\niport " +
                      std::to_string(port_) + "\ninbound " + Inbound().string() +
                      "\ninbound-nonsecure " + (Mail() / "insecure").string() + "\nlog " +
                      (Mail() / "binkd.log").string() +
                      "\nloglevel 4\nconlog 0\nrescan-delay 1\ncall-delay 1\ntry 1000\n"
                      "hold 1\npid-file " +
                      (Mail() / "binkd.pid").string() + "\n";
    for (const auto& [peer, password] : peers) {
      cfg += "node " + peer->address() + "@fidonet 127.0.0.1:" + std::to_string(peer->port()) +
             " " + password + "\n";
    }
    WriteAll(Mail() / "binkd.cfg", cfg);
  }
  void StartMailer() {
    mailer_ = std::make_unique<Door>(
        game_, DoorStart{.args = {"-q", (Mail() / "binkd.cfg").string()}, .program = kBinkd});
  }
  void StopMailer() {
    if (!mailer_) return;
    mailer_->Signal(SIGTERM);
    mailer_->WaitForExit(5s);
    mailer_.reset();
  }

  Ran League() const {
    int pipeFds[2];
    EXPECT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    bourse::platform::UniqueFd readEnd(pipeFds[0]);
    Ran ran;
    {
      bourse::platform::UniqueFd writeEnd(pipeFds[1]);
      Door door(game_, DoorStart{.args = {"LEAGUE"}, .out = writeEnd.get()});
      writeEnd.Reset();
      ran.out = ReadToEnd(readEnd.get(), 20s);
      ran.exit = door.WaitForExit(20s);
    }
    return ran;
  }
  // A play of the local sysop to its end.
  void Play(const std::string& seed) const {
    LocalSysop sysop(game_, seed);
    EXPECT_EQ(PlayShort(sysop, {}), 0) << name_;
  }
  // A play of John Smith, a caller who is new to the board's list.
  void PlayAsCaller() {
    game_.UseDoorSys();
    RemoteCaller caller(game_);
    EXPECT_EQ(PlayShort(caller, {}), 0) << name_;
  }
  // league.dat without the sequences, which move on with every LEAGUE: the
  // standings all boards share.
  std::string Standings() const {
    std::istringstream in(ReadAll(Game() / "league.dat"));
    std::string shared;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("sent ", 0) == 0) continue;
      if (line.rfind("board ", 0) == 0) {  // board ADDRESS WEEK SEQUENCE NAME
        const size_t week = line.find(' ', 6);
        const size_t sequence = line.find(' ', week + 1);
        line.erase(sequence, line.find(' ', sequence + 1) - sequence);
      }
      shared += line + "\n";
    }
    return shared;
  }

 private:
  std::string address_;
  std::string name_;
  int port_;
  GameDir game_;
  GameDir mail_{GameDir::Contents::Nothing};
  std::unique_ptr<Door> mailer_;
};

// A LEAGUE that refused nothing: it ends with 0, or with 1 when this run's
// own packet waits for a node that its mailer is busy with.
bool RefusedNothing(const Ran& ran) {
  const bool waits = ran.out.find(", waiting 0\n") == std::string::npos;
  return ran.out.find(", refused 0, ") != std::string::npos && ran.exit == (waits ? 1 : 0);
}

size_t BoardLines(const std::string& standings) {
  size_t n = 0;
  for (size_t p = standings.find("\nboard "); p != std::string::npos;
       p = standings.find("\nboard ", p + 1)) {
    ++n;
  }
  return n;
}

// Waits until done holds, looking again every 100 ms; false after limit.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

fs::path SpoolForHub(const Board& board) {
  return board.Game() / "spool" / "21-1-100-0";
}

// Whether a board's mailer has sent everything spooled: every spool folder
// empty and no flow file left in the outbound.
bool AllSent(const Board& board) {
  std::error_code none;
  for (const auto& folder : fs::directory_iterator(board.Game() / "spool", none)) {
    if (!fs::is_empty(folder.path())) return false;
  }
  for (const auto& e : fs::directory_iterator(board.Outbound())) {
    if (e.path().extension() == ".flo") return false;
  }
  return true;
}

// The newest packet in a board's spool for the hub: the highest sequence,
// the last part of its name.
fs::path SpooledForHub(const Board& board) {
  fs::path found;
  auto longer = [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  };
  for (const auto& e : fs::directory_iterator(SpoolForHub(board))) {
    if (found.empty() || longer(found.filename().string(), e.path().filename().string())) {
      found = e.path();
    }
  }
  return found;
}

class LeagueE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kBinkd, X_OK) != 0) GTEST_SKIP() << "binkd is not installed (apt-get install binkd)";
    const std::array<int, 3> ports = FreePorts();
    hub_ = std::make_unique<Board>("21:1/100", "Hub BBS", ports[0]);
    one_ = std::make_unique<Board>("21:1/101", "One BBS", ports[1]);
    two_ = std::make_unique<Board>("21:1/102", "Two BBS", ports[2]);
    hub_->WriteLeagueCfg("21:1/100", {one_.get(), two_.get()});
    one_->WriteLeagueCfg("21:1/100", {});
    two_->WriteLeagueCfg("21:1/100", {});
    hub_->WriteBinkdCfg({{one_.get(), "pw-hub-one"}, {two_.get(), "pw-hub-two"}});
    one_->WriteBinkdCfg({{hub_.get(), "pw-hub-one"}});
    two_->WriteBinkdCfg({{hub_.get(), "pw-hub-two"}});
    for (Board* b : Boards()) b->StartMailer();
  }
  std::vector<Board*> Boards() { return {hub_.get(), one_.get(), two_.get()}; }

  // Runs LEAGUE on every board until all three hold the same standings with
  // `boards` boards in them (binkd carries the packets in between).
  ::testing::AssertionResult Agree(size_t boards, std::chrono::seconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string last;
    while (std::chrono::steady_clock::now() < end) {
      for (Board* b : Boards()) {
        const Ran ran = b->League();
        if (ran.exit != 0 && ran.exit != 1) {
          return ::testing::AssertionFailure() << b->name() << ": " << ran.out;
        }
      }
      const std::string s = hub_->Standings();
      if (s == one_->Standings() && s == two_->Standings() && BoardLines(s) >= boards) {
        return ::testing::AssertionSuccess();
      }
      last = "hub:\n" + s + "one:\n" + one_->Standings() + "two:\n" + two_->Standings();
      std::this_thread::sleep_for(500ms);
    }
    return ::testing::AssertionFailure() << "no agreement:\n" << last;
  }

  // Runs LEAGUE on a board until none of its packets waits for a node its
  // mailer is busy with, then waits until the mailer has sent them all.
  static ::testing::AssertionResult SendAll(const Board& board) {
    for (int run = 0;; ++run) {
      const Ran ran = board.League();
      if (!RefusedNothing(ran) || run == 100) {
        return ::testing::AssertionFailure() << board.name() << ": " << ran.out;
      }
      if (ran.exit == 0) break;
      std::this_thread::sleep_for(100ms);
    }
    if (!WaitUntil([&] { return AllSent(board); })) {
      return ::testing::AssertionFailure() << board.name() << "'s packets were not sent";
    }
    return ::testing::AssertionSuccess();
  }
  // The members' packets sent to the hub, then the hub's to them: after that
  // no packet is on its way anywhere, and the hub's inbound is empty.
  ::testing::AssertionResult Settle() {
    for (const Board* b : {one_.get(), two_.get(), hub_.get()}) {
      if (::testing::AssertionResult sent = SendAll(*b); !sent) return sent;
    }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<Board> hub_, one_, two_;
};

TEST_F(LeagueE2e, ThreeBoardsAgreeAndAPacketWaitsWhileTheHubsMailerIsDown) {
  hub_->Play("1");
  one_->Play("2");
  two_->Play("3");
  ASSERT_TRUE(Agree(3));
  const std::string table = ReadAll(two_->Game() / "league.blt");
  for (const char* board : {"Hub BBS", "One BBS", "Two BBS"}) {
    EXPECT_NE(table.find(board), std::string::npos) << board << "\n" << table;
  }
  // Two's web page was last written by LEAGUE, with no play since its own:
  // it shows the other boards' players, and so does the sysop's copy beside
  // the colour bulletin's.
  const std::string page = ReadAll(two_->Game() / "bourse.html");
  for (const char* board : {"Hub BBS", "One BBS"}) {
    EXPECT_NE(page.find(std::string("</td><td>") + board + "</td>"), std::string::npos)
        << board << "\n"
        << page;
  }
  EXPECT_EQ(ReadAll(two_->Game() / "bulletins" / "bourse.html"), page);

  // The hub's mailer is down while a member plays: the packet waits in the
  // member's outbound and reaches every board once the mailer is back.
  hub_->StopMailer();
  one_->PlayAsCaller();
  const Ran ran = one_->League();
  EXPECT_TRUE(RefusedNothing(ran)) << ran.out;
  std::this_thread::sleep_for(3s);
  const Ran atHub = hub_->League();
  EXPECT_TRUE(RefusedNothing(atHub)) << atHub.out;
  EXPECT_NE(one_->Standings(), hub_->Standings()) << "the packet arrived without a mailer";
  EXPECT_EQ(hub_->Standings().find("John Smith"), std::string::npos);
  hub_->StartMailer();
  ASSERT_TRUE(Agree(3));
  EXPECT_NE(two_->Standings().find("John Smith"), std::string::npos) << two_->Standings();
}

TEST_F(LeagueE2e, AMemberTheHubRefusedIsMadeGoodByItsNextLeagueOnceAdded) {
  // The hub's sysop has not added Two's member line yet.
  hub_->WriteLeagueCfg("21:1/100", {one_.get()});
  one_->Play("2");
  two_->Play("3");
  const fs::path log = hub_->Game() / "bourse.log";
  ASSERT_TRUE(WaitUntil([&] {
    for (Board* b : Boards()) b->League();
    return ReadAll(log).find("refused (unknown sender 21:1/102)") != std::string::npos;
  }));
  EXPECT_EQ(hub_->Standings().find("Two BBS"), std::string::npos);
  // Once it is added, the next LEAGUE of the member sends its scores again,
  // with no play in between, and every board shows them, on its page too.
  hub_->WriteLeagueCfg("21:1/100", {one_.get(), two_.get()});
  ASSERT_TRUE(Agree(3));
  EXPECT_NE(one_->Standings().find(" Two BBS\n"), std::string::npos) << one_->Standings();
  const std::string page = ReadAll(one_->Game() / "bourse.html");
  EXPECT_NE(page.find("</td><td>Two BBS</td>"), std::string::npos) << page;
}

TEST_F(LeagueE2e, ForgedBrokenAndRepeatedPacketsSentThroughTheMailerAreRefused) {
  one_->Play("2");
  ASSERT_TRUE(Agree(2));
  ASSERT_TRUE(Settle());
  // A key holder that is no member, and a board signing with another key.
  Board stranger("21:1/199", "Stranger BBS", 0);
  stranger.WriteLeagueCfg("21:1/100", {});
  Board wrongKey("21:1/101", "One BBS", 0);
  wrongKey.WriteLeagueCfg("21:1/100", {});
  WriteAll(wrongKey.Game() / "league.cfg",
           std::regex_replace(ReadAll(wrongKey.Game() / "league.cfg"), std::regex(kKey),
                              "not-the-league-key-at-all"));
  // Its own sequences, far from the member's, so that no name is the same.
  WriteAll(wrongKey.Game() / "league.dat", "BOURSE-LEAGUE-STANDINGS 1\nsent 5000000000\n");
  for (Board* b : {&stranger, &wrongKey}) {
    WriteAll(b->Game() / "BOURSE.BUL", "BOURSE.BLT\r\n 99999 ,Forger\r\n");
    ASSERT_LE(b->League().exit, 1);
  }

  // The hub's node held busy on the member: LEAGUE leaves the member's new
  // packet waiting in its spool and the flow file alone, and says so.
  WriteAll(one_->Game() / "BOURSE.BUL", "BOURSE.BLT\r\n 31337 ,Changed Name\r\n");
  const fs::path busy = one_->Outbound() / "00010064.bsy";
  WriteAll(busy, "1\n");
  const Ran waiting = one_->League();
  EXPECT_EQ(waiting.exit, 1) << waiting.out;
  EXPECT_NE(waiting.out.find("waiting 1"), std::string::npos) << waiting.out;
  EXPECT_FALSE(fs::exists(one_->Outbound() / "00010064.flo"));
  EXPECT_TRUE(fs::exists(busy));
  const fs::path real = SpooledForHub(*one_);
  ASSERT_FALSE(real.empty());
  const std::string bytes = ReadAll(real);
  const std::string stem = real.stem().string();

  struct Forgery {
    std::string name;
    std::string bytes;
    const char* reason;
  };
  std::string altered = bytes;
  altered[altered.find("31337")] = '9';
  const std::vector<Forgery> forgeries = {
      {stem + "1.lsc", altered, "signature does not match"},
      {SpooledForHub(wrongKey).filename().string(), ReadAll(SpooledForHub(wrongKey)),
       "signature does not match"},
      {SpooledForHub(stranger).filename().string(), ReadAll(SpooledForHub(stranger)),
       "unknown sender 21:1/199"},
      {stem + "4.lsc", bytes.substr(0, bytes.size() / 2), "unreadable"},
      {stem + "5.lsc", std::string(10 << 20, 'x'), "too large"},
  };
  const fs::path forged = one_->Mail() / "forged";
  fs::create_directories(forged);
  fs::remove(busy);
  const Ran placed = one_->League();  // the waiting packet is listed now, with this run's
  EXPECT_EQ(placed.exit, 0) << placed.out;
  EXPECT_NE(placed.out.find("placed 2"), std::string::npos) << placed.out;
  std::string flow;
  for (const Forgery& f : forgeries) {
    WriteAll(forged / f.name, f.bytes);
    flow.append("^").append((forged / f.name).string()).append("\n");
  }
  // A mailer's busy flag would guard this; binkd rescans a second later.
  WriteAll(one_->Outbound() / "00010064.flo", ReadAll(one_->Outbound() / "00010064.flo") + flow);
  // The member's mailer deletes each file once the hub's has taken it whole.
  ASSERT_TRUE(WaitUntil([&] {
    for (const Forgery& f : forgeries) {
      if (fs::exists(forged / f.name) || !fs::exists(hub_->Inbound() / f.name)) return false;
    }
    return true;
  }));
  ASSERT_TRUE(Agree(2));
  ASSERT_TRUE(Settle());
  const std::string agreed = hub_->Standings();

  // The real packet sent a second time changes nothing.
  WriteAll(forged / real.filename(), bytes);
  WriteAll(one_->Outbound() / "00010064.flo",
           std::string("^").append((forged / real.filename()).string()).append("\n"));
  ASSERT_TRUE(WaitUntil([&] {
    return !fs::exists(forged / real.filename()) && fs::exists(hub_->Inbound() / real.filename());
  }));
  const Ran again = hub_->League();
  EXPECT_TRUE(RefusedNothing(again)) << again.out;
  EXPECT_NE(again.out.find("received 1, refused 0, relayed 0"), std::string::npos) << again.out;
  EXPECT_EQ(hub_->Standings(), agreed);

  const std::string log = ReadAll(hub_->Game() / "bourse.log");
  for (const Forgery& f : forgeries) {
    EXPECT_TRUE(fs::exists(hub_->Game() / "bad" / f.name)) << f.name;
    EXPECT_NE(log.find("League packet " + f.name + " refused (" + f.reason), std::string::npos)
        << f.name << "\n"
        << log;
  }
  EXPECT_EQ(log.find(kKey), std::string::npos);
  for (Board* b : Boards()) {
    const std::string s = b->Standings();
    EXPECT_NE(s.find("score 31337 "), std::string::npos) << b->name() << "\n" << s;
    EXPECT_EQ(s.find("Forger"), std::string::npos) << b->name() << "\n" << s;
    EXPECT_EQ(s.find("91337"), std::string::npos) << b->name() << "\n" << s;
  }
}

TEST_F(LeagueE2e, LeagueRacingAPlayOnTheSameBoardLosesNothing) {
  std::atomic<bool> playing{true};
  std::thread league([&] {
    while (playing) {
      const Ran ran = one_->League();
      EXPECT_TRUE(ran.exit == 0 || ran.exit == 1) << ran.out;
    }
  });
  one_->Play("5");
  playing = false;
  league.join();
  // The play's score is in the board's own standings and in a packet for the hub.
  const std::string list = ReadAll(one_->Game() / "BOURSE.BUL");
  const size_t comma = list.find(',', list.find("\r\n"));
  const std::string score = list.substr(list.find("\r\n") + 3, comma - list.find("\r\n") - 4);
  EXPECT_NE(one_->Standings().find("score " + score + " "), std::string::npos)
      << one_->Standings() << list;
  ASSERT_TRUE(Agree(1));
  EXPECT_NE(hub_->Standings().find("score " + score + " "), std::string::npos);
}

}  // namespace
