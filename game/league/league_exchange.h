// The league's exchange with the mailer. Outgoing: this board's packet,
// written to the spool folder for the hub (or, on the hub, for every
// member) and listed in the node's flow file under its busy flag; a packet
// that cannot be listed now waits in the spool for the next pass. Incoming:
// the packets the mailer put in the inbound, checked (bounded read, regular
// files only, signature, league, sender) and merged into league.dat; the hub
// passes every new one on, unchanged, to the other members. Refused files go
// to bad/ with a bourse.log line saying why; files of other programs are
// left alone. Every step runs under the game directory's lock, which the
// caller holds.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/data/standings_page.h"
#include "game/data/top_ten_file.h"
#include "game/league/league_settings.h"
#include "game/league/league_standings.h"
#include "platform/clock.h"
#include "platform/directory_lock.h"

namespace bourse::league {

inline constexpr const char* kSpoolFolder = "spool";
inline constexpr const char* kBadFolder = "bad";

// What a pass did, counted for its one line of report.
struct ExchangeCounts {
  int received = 0;  // packets taken from the inbound (new or not)
  int refused = 0;   // files moved to bad/
  int relayed = 0;   // copies for other members (hub)
  int placed = 0;    // files newly listed in a flow file
  int waiting = 0;   // files left in the spool: a busy node, or none listed yet
};

// "received 2, refused 0, relayed 2, placed 3, waiting 0"
std::string CountsText(const ExchangeCounts& counts);

// The standings page as a pass rewrites it with the league's section: the
// board's own standings under a heading.
struct PageRewrite {
  game::Standings standings;
  game::PageHeading heading;
};

// One pass of the exchange over a board's league state. Load, then the
// steps in any order, then Commit: league.dat is replaced and only then are
// the packets taken removed from the inbound and the spool listed.
class LeagueExchange {
 public:
  LeagueExchange(const LeagueSettings& settings, const platform::LocalTime& now);

  // Writes this board's packet of the list, with a sequence higher than any
  // before, into the spool and the standings. Every pass sends one, so that
  // a packet lost on its way (a hub that refused it, an inbound lost) is
  // made good by the next: a receiver that holds the same already keeps
  // only the newer sequence.
  void SendOwnScores(const game::TopTenList& list);
  // Reads every packet in the inbound.
  void ReceiveInbound();
  // Replaces league.dat, the league bulletins beside the list's plain
  // bulletin and, when page is given, the standings page with the league's
  // section, as one step under the game directory's lock; removes the
  // packets taken, then lists the spool's files in their nodes' flow files.
  void Commit(const platform::DirectoryLock& lock, const std::string& bulletinFolder,
              const PageRewrite* page = nullptr);

  const LeagueStandings& standings() const { return standings_; }
  LeagueDate week() const { return week_; }
  const ExchangeCounts& counts() const { return counts_; }

 private:
  void Spool(const FtnAddress& to, const std::string& name, const std::string& bytes);
  void ReceiveOne(const std::string& name);
  void RelayNewest();
  void Refuse(const std::string& name, const std::string& reason);
  void PlaceSpool();
  void PlaceFor(const std::string& tag);

  const LeagueSettings& settings_;
  platform::LocalTime now_;
  LeagueDate today_;
  LeagueDate week_;
  LeagueStandings standings_;
  std::vector<std::string> taken_;  // inbound paths to remove once committed
  struct Received {
    std::string name;
    std::string bytes;
  };
  std::map<LeagueStandings::Key, Received> newest_;  // the hub's to relay, one a board's week
  ExchangeCounts counts_;
};

// A whole pass under the game directory's lock, which the caller holds:
// the inbound read (when receive is set), this board's packet of its list
// sent, league.dat and the league bulletins replaced (with the standings
// page, when its heading is given), the spool listed, and the bulletins and
// the page copied beside the sysop's bulletin paths. A page that cannot be
// made (its records do not read) and a copy that fails are problems: the
// league's own files stand.
struct LeaguePass {
  bool receive = true;
  std::string monoBulletinPath;
  std::string colourBulletinPath;
  // None at the end of a play, whose own step has written the page.
  std::optional<game::PageHeading> page;
};
struct LeaguePassResult {
  ExchangeCounts counts;
  std::vector<std::string> problems;
};
LeaguePassResult RunLeaguePass(const platform::DirectoryLock& lock, const LeagueSettings& settings,
                               const platform::LocalTime& now, const LeaguePass& pass);

// The board's weekly list as it stands: a missing or damaged list reads as
// one without entries.
game::TopTenList CurrentTopTen();

// This board's list as packet entries: the placeholders of a fresh list
// left out; a score that the standings already hold for the player keeps
// its date, a new one is dated today.
std::vector<LeagueEntry> OwnEntries(const game::TopTenList& list, const BoardWeek* known,
                                    LeagueDate today);

}  // namespace bourse::league
