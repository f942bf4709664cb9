// A fresh game directory per test with an inbound and an outbound beside it,
// league settings for a hub and its members, and packets signed for them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/league/league_settings.h"
#include "game/league/score_packet.h"
#include "platform/clock.h"
#include "tests/support/scratch_dir.h"

namespace bourse::league::leaguetest {

inline constexpr const char* kKey = "a-league-key-of-some-length";
// Monday 21 December 2026, and the Wednesday of that week.
inline constexpr platform::LocalTime kMonday{2026, 12, 21, 3, 0, 0, 0, 1};
inline constexpr platform::LocalTime kWednesday{2026, 12, 23, 20, 15, 0, 0, 3};

inline FtnAddress Addr(const char* text) {
  return *ParseFtnAddress(text);
}

inline void Write(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}
inline bool Exists(const std::string& path) {
  return std::filesystem::exists(std::filesystem::symlink_status(path));
}
inline std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  EXPECT_TRUE(f.good()) << path << " is missing";
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class LeagueDirTest : public testing_support::ScratchDirTest {
 protected:
  void SetUp() override {
    testing_support::ScratchDirTest::SetUp();
    root_ = root();
    std::filesystem::create_directories(root_ / "game");
    std::filesystem::create_directories(root_ / "inbound");
    std::filesystem::create_directories(root_ / "outbound");
    ASSERT_EQ(chdir((root_ / "game").c_str()), 0);
  }

  std::string Inbound() const { return (root_ / "inbound").string(); }
  std::string Outbound() const { return (root_ / "outbound").string(); }
  std::string Game() const { return (root_ / "game").string(); }

  // The hub 21:1/100 with members 21:1/101 and 21:1/102, or one of them.
  LeagueSettings Hub() const {
    LeagueSettings s = Member("21:1/100", "Hub BBS");
    s.members = {{Addr("21:1/101"), "One BBS"}, {Addr("21:1/102"), "Two BBS"}};
    return s;
  }
  LeagueSettings Member(const char* address, const char* board) const {
    LeagueSettings s;
    s.league = "Test League";
    s.address = Addr(address);
    s.board = board;
    s.hub = Addr("21:1/100");
    s.key = kKey;
    s.outbound = Outbound();
    s.inbound = Inbound();
    return s;
  }

  static ScorePacket Packet(const char* from, uint64_t sequence, const char* week = "2026-12-21") {
    ScorePacket p;
    p.league = "Test League";
    p.from = Addr(from);
    p.board = "Board " + std::string(from);
    p.week = *ParseDate(week);
    p.sequence = sequence;
    p.entries = {{"Jane Doe", 12500, *ParseDate("2026-12-22")},
                 {"John Smith", 9000, *ParseDate("2026-12-21")}};
    return p;
  }
  // Puts a packet into the inbound under its own name; returns the name.
  std::string Deliver(const ScorePacket& p, const std::string& key = kKey) const {
    const std::string name = PacketFileName(p.from, p.sequence);
    Write(Inbound() + "/" + name, FormatPacket(p, key));
    return name;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace bourse::league::leaguetest
