// league.dat: what the board knows of its league. For each (board, week) the
// packet with the highest sequence seen (its board name and top ten), and
// the sequence of this board's last packet. Replaced whole, atomically, like
// every save of the game; only the current and the last week are kept (and
// the next, for a board whose clock is already past Monday).
//
//   BOURSE-LEAGUE-STANDINGS 1
//   sent <sequence of this board's last packet>
//   board <address> <week> <sequence> <board name>
//   score <whole dollars> <YYYY-MM-DD> <player name>    (the board's lines follow it)
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/league/score_packet.h"

namespace bourse::league {

inline constexpr const char* kLeagueDat = "league.dat";

// One board's week as its newest packet told it.
struct BoardWeek {
  uint64_t sequence = 0;
  std::string board;
  std::vector<LeagueEntry> entries;
};

// What merging a packet did: Taken, a newer packet that changes the board's
// week; Renewed, a newer one that says what the standings hold already (only
// its sequence is kept, so that an older packet arriving late stays older);
// NotNewer, a repeat, a replay or a late one, which changes nothing; TooOld
// and TooNew, a week that is not kept.
enum class MergeResult { Taken, Renewed, NotNewer, TooOld, TooNew };

class LeagueStandings {
 public:
  using Key = std::pair<LeagueDate, FtnAddress>;  // week, board

  // The packet counts when it is the newest of its (board, week) and its week
  // is one kept around currentWeek.
  MergeResult Merge(const ScorePacket& packet, LeagueDate currentWeek);
  // Drops the weeks before the one before currentWeek.
  void DropOldWeeks(LeagueDate currentWeek);

  const std::map<Key, BoardWeek>& boards() const { return boards_; }
  const BoardWeek* Find(LeagueDate week, const FtnAddress& board) const;

  uint64_t lastSent() const { return lastSent_; }
  void set_lastSent(uint64_t sequence) { lastSent_ = sequence; }

 private:
  std::map<Key, BoardWeek> boards_;
  uint64_t lastSent_ = 0;
};

// The file's bytes, and reading them back; a file that does not read is a
// DataFileError naming league.dat and the line.
std::string FormatStandings(const LeagueStandings& standings);
LeagueStandings ParseStandings(std::string_view text);

// league.dat of the current directory; empty standings when there is none.
LeagueStandings LoadStandings();

// One player of a week's league table: a (board, name), placed by score.
struct LeaguePlace {
  int rank = 0;  // equal scores share a rank
  std::string name;
  std::string board;
  FtnAddress address;
  int32_t score = 0;
  LeagueDate date;
};

// Every board's players of a week, best first; equal scores in the order of
// the earlier date, then of the board's address.
std::vector<LeaguePlace> LeagueTable(const LeagueStandings& standings, LeagueDate week);

}  // namespace bourse::league
