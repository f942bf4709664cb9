// The score packet a board sends its league: the league, the sender's
// address and board name, the week, a sequence number that only grows, the
// board's weekly top ten, and a signature over all of it. A text file of
// LF-ended lines, at most kMaxPacketBytes:
//
//   BOURSE-LEAGUE-PACKET 1
//   league <league name>
//   from <zone:net/node[.point]>
//   board <board name>
//   week <YYYY-MM-DD, a Monday>
//   sequence <decimal>
//   score <whole dollars> <YYYY-MM-DD> <player name>     (0 to 10 lines)
//   signature <HMAC-SHA256 of every byte above, 64 hex digits>
//
// Its file name, bourse-<zone>-<net>-<node>-<point>-<sequence>.lsc, is unique
// to its sender and sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/ftn_address.h"
#include "game/league/league_week.h"

namespace bourse::league {

inline constexpr size_t kMaxPacketBytes = 4096;
inline constexpr size_t kMaxPacketEntries = 10;
// The longest league, board or player name a packet carries.
inline constexpr size_t kMaxLeagueName = 40;

struct LeagueEntry {
  std::string name;
  int32_t score = 0;  // whole dollars
  LeagueDate date;    // when the score was set
  bool operator==(const LeagueEntry&) const = default;
};

struct ScorePacket {
  std::string league;
  FtnAddress from;
  std::string board;
  LeagueDate week;
  uint64_t sequence = 0;
  std::vector<LeagueEntry> entries;  // best first
};

// The packet's bytes, signed with key.
std::string FormatPacket(const ScorePacket& packet, std::string_view key);

// Why a packet was not taken.
enum class PacketFault { None, Unreadable, Signature };

struct ReadPacketResult {
  PacketFault fault = PacketFault::None;
  ScorePacket packet;  // when fault is None
};

// Checks the signature over the bytes as they came, then reads them.
// Anything that is not a whole packet in the layout above (cut short, a
// control byte in a name, a field out of range) is Unreadable.
ReadPacketResult ReadPacket(std::string_view bytes, std::string_view key);

// Whether text may stand as a league, board or player name in a packet:
// 1 to kMaxLeagueName bytes, no control byte, no blank at either end.
bool IsPacketName(std::string_view text);

std::string PacketFileName(const FtnAddress& from, uint64_t sequence);
// Whether a file name is one that PacketFileName makes.
bool IsPacketFileName(std::string_view name);

}  // namespace bourse::league
