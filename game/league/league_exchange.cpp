// The league's outgoing and incoming packets.
#include "game/league/league_exchange.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <set>

#include "game/data/data_files.h"
#include "game/league/bso_outbound.h"
#include "game/league/league_bulletins.h"
#include "game/league/league_section.h"
#include "platform/append_file.h"
#include "platform/dos_path.h"
#include "platform/file_error.h"
#include "platform/file_replacements.h"
#include "platform/folders.h"
#include "platform/input_file.h"
#include "platform/new_file.h"
#include "platform/text.h"

namespace bourse::league {
namespace {

// The paths in a flow file are read by the mailer, which need not run in the game directory, so
// PlaceFor lists them in full. The argument must be relative, as the current directory is put in
// front of it unconditionally.
std::string Absolute(const std::string& relative) {
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) {
    const int err = errno;
    throw platform::FileError(platform::ErrorCodeForErrno(err), ".", err, "Cannot find");
  }
  return std::string(cwd) + "/" + relative;
}

// Each addressee has a folder of its own, such as spool/2-5020-999-0. Its name is the only note of
// whom the packets in it are for, and a later pass reads it back with AddressOfTag.
std::string SpoolFolderFor(const FtnAddress& to) {
  return std::string(kSpoolFolder) + "/" + AddressFileTag(to);
}

// The address a spool folder's name stands for.
std::optional<FtnAddress> AddressOfTag(const std::string& tag) {
  int z = 0, n = 0, f = 0, p = 0;
  char end = 0;
  // The last %c catches anything behind the fourth number: "2-5020-999-0x" gives five fields and
  // is refused.
  if (std::sscanf(tag.c_str(), "%d-%d-%d-%d%c", &z, &n, &f, &p, &end) != 4) return std::nullopt;
  const FtnAddress a{z, n, f, p};
  // Writing the address out again refuses other spellings of the same numbers: "2-05020-999-0"
  // comes back as "2-5020-999-0" and does not match.
  if (AddressFileTag(a) != tag) return std::nullopt;
  return a;
}

// A free name in bad/ for a refused file.
std::string BadName(const std::string& name) {
  std::string target = std::string(kBadFolder) + "/" + name;
  struct stat st {};
  // A rename replaces a file already there, so earlier refused files are kept by trying name,
  // name.1, name.2 and so on. With lstat a link that leads nowhere counts as taken too.
  for (int n = 1; ::lstat(target.c_str(), &st) == 0; ++n) {
    target = std::string(kBadFolder) + "/" + name + "." + std::to_string(n);
  }
  return target;
}

// Moves a file aside; across file systems a regular file is copied through
// bounded reads and then removed.
void MoveFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return;
  int err = errno;
  if (err != EXDEV)
    throw platform::FileError(platform::ErrorCodeForErrno(err), from, err, "Cannot move");
  platform::InputFile in(from);
  platform::FileReplacements out;
  platform::FileReplacements::File& copy = out.Begin(to);
  char buffer[64 * 1024];
  while (size_t got = in.Read(buffer, sizeof buffer)) copy.Append({buffer, got});
  // The copy is in place before the source is removed, so a failure between the two leaves two
  // files and not none.
  out.Commit();
  platform::RemoveFile(from);
}

std::string_view RefusalOf(PacketFault fault) {
  switch (fault) {
    case PacketFault::None:
      return "";
    case PacketFault::Unreadable:
      return "unreadable";
    case PacketFault::Signature:
      return "signature does not match";
  }
  return "unreadable";
}

}  // namespace

std::string CountsText(const ExchangeCounts& c) {
  return "received " + std::to_string(c.received) + ", refused " + std::to_string(c.refused) +
         ", relayed " + std::to_string(c.relayed) + ", placed " + std::to_string(c.placed) +
         ", waiting " + std::to_string(c.waiting);
}

std::vector<LeagueEntry> OwnEntries(const game::TopTenList& list, const BoardWeek* known,
                                    LeagueDate today) {
  std::vector<LeagueEntry> entries;
  for (const game::TopTenEntry& e : list.entries) {
    // Both must hold for a placeholder: a real player with a score of 0 is sent.
    if (e.name == game::kNoName && e.score == 0) continue;
    // A name that cannot go into a packet as it is goes with its control
    // bytes and outer blanks made safe, cut to the longest name.
    std::string name = platform::Trim(platform::ControlsAsQuestionMarks(e.name));
    // The cut can end just behind a blank inside the name, so the right end is trimmed once more.
    if (name.size() > kMaxLeagueName) name = platform::TrimRight(name.substr(0, kMaxLeagueName));
    // A name that is still unfit costs only its own entry; the rest of the list goes out.
    if (!IsPacketName(name)) continue;
    LeagueEntry entry{name, e.score, today};
    if (known != nullptr) {
      for (const LeagueEntry& k : known->entries) {
        // The comparison uses the cleaned name, since that is the form earlier packets put into
        // the standings. A score of 500 first sent on Monday keeps Monday's date on Wednesday; if
        // it has risen to 600, it is dated Wednesday.
        if (k.name == name && k.score == e.score) entry.date = k.date;
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The settings are kept by reference and must outlive the exchange. Members are set up in the
// order the class declares them, so today_ is ready when week_ is worked out from it. The clock is
// read once for the whole pass, so a pass that runs over midnight stays in one week.
LeagueExchange::LeagueExchange(const LeagueSettings& settings, const platform::LocalTime& now)
    : settings_(settings),
      now_(now),
      today_(DateOf(now)),
      week_(WeekOf(today_)),
      standings_(LoadStandings()) {}

void LeagueExchange::SendOwnScores(const game::TopTenList& list) {
  ScorePacket p;
  p.league = settings_.league;
  p.from = settings_.address;
  p.board = settings_.board;
  p.week = week_;
  // With 1000 sent last, a clock at 900 gives 1001 and a clock at 5000 gives 5000. The counter
  // keeps the sequence rising when the clock is set back or two passes fall in the same second;
  // the clock keeps it high when the stored counter is lost.
  p.sequence = std::max<uint64_t>(standings_.lastSent() + 1, WallSeconds(now_));
  // This must come before the merge below, as it takes the dates from the entries held so far.
  p.entries = OwnEntries(list, standings_.Find(week_, settings_.address), today_);
  const std::string bytes = FormatPacket(p, settings_.key);
  const std::string name = PacketFileName(p.from, p.sequence);
  // A member writes to the hub alone and relies on its relay to reach the others.
  if (settings_.isHub()) {
    for (const MemberBoard& m : settings_.members) Spool(m.address, name, bytes);
  } else {
    Spool(settings_.hub, name, bytes);
  }
  // The standings note the packet only after it is in the spool, so a failed write throws before
  // they claim it was sent. Both changes are in memory until Commit writes league.dat.
  standings_.set_lastSent(p.sequence);
  standings_.Merge(p, week_);
}

void LeagueExchange::Spool(const FtnAddress& to, const std::string& name,
                           const std::string& bytes) {
  const std::string folder = SpoolFolderFor(to);
  platform::MakeDirectories(folder);
  platform::CreateNewFile(folder + "/" + name, bytes);
}

void LeagueExchange::ReceiveInbound() {
  // A missing inbound is an error and not an empty one, since otherwise a mistyped setting would
  // look like a league without mail.
  if (platform::KindOfEntry(settings_.inbound) != platform::EntryKind::Directory) {
    throw platform::FileError(platform::kPathNotFound, settings_.inbound, ENOTDIR,
                              "Cannot read the inbound", "no such folder");
  }
  for (const std::string& name : platform::ListDirectory(settings_.inbound)) {
    if (IsPacketFileName(name)) ReceiveOne(name);
  }
  // The relay waits until the whole inbound is read, because a later file may hold a newer packet
  // for the same board and week. On a member newest_ is empty and this does nothing.
  RelayNewest();
}

// Of the packets taken, the hub passes on only the newest of each board's
// week: an older one of the same pass would change nothing anywhere. One
// that says what the hub held already goes on too, for a member that lost
// or never had the packet before it.
// Each packet is written once, for the first member, and linked into every
// other member's spool folder, which is flushed once at the end.
void LeagueExchange::RelayNewest() {
  std::set<std::string> linkedInto;
  for (const auto& [key, packet] : newest_) {
    std::string written;
    for (const MemberBoard& m : settings_.members) {
      // The board that made the packet does not get it back.
      if (m.address == key.second) continue;
      const std::string folder = SpoolFolderFor(m.address);
      const std::string path = folder + "/" + packet.name;
      ++counts_.relayed;
      // With members A, B and C and a packet from A, B gets the written file and C a link to it.
      if (!written.empty()) {
        platform::MakeDirectories(folder);
        try {
          platform::LinkNewFile(written, path);
          linkedInto.insert(folder);
          continue;
        } catch (const platform::FileError&) {
          // A file system without hard links: the packet is written again.
        }
      }
      Spool(m.address, packet.name, packet.bytes);
      // When a link has failed, the members that follow are linked to this latest copy.
      written = path;
    }
  }
  for (const std::string& folder : linkedInto) platform::FlushFolder(folder);
  // A second read of the inbound by the same exchange would otherwise relay these again.
  newest_.clear();
}

void LeagueExchange::ReceiveOne(const std::string& name) {
  const std::string path = settings_.inbound + "/" + name;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;  // gone meanwhile
  // lstat does not follow links, so a symbolic link is refused here and whatever it points to is
  // not read.
  if (!S_ISREG(st.st_mode)) return Refuse(name, "not a regular file");
  if (static_cast<unsigned long long>(st.st_size) > kMaxPacketBytes) {
    return Refuse(name, "too large");
  }
  std::string bytes;
  try {
    // The limit is given again because the file can grow after its size was looked at.
    bytes = platform::ReadFile(path, kMaxPacketBytes);
  } catch (const platform::Failure&) {
    return Refuse(name, "too large or unreadable");
  }
  ReadPacketResult read = ReadPacket(bytes, settings_.key);
  // No field of the packet is used before its format and signature have passed.
  if (read.fault != PacketFault::None) return Refuse(name, std::string(RefusalOf(read.fault)));
  const ScorePacket& p = read.packet;
  if (p.league != settings_.league) return Refuse(name, "other league");
  if (p.from == settings_.address) return Refuse(name, "sent from this board's own address");
  // Only the hub checks the sender against its members. A member gets other boards' packets
  // through the hub unchanged, so their sender is a board other than the hub.
  if (settings_.isHub() && settings_.Member(p.from) == nullptr) {
    return Refuse(name, "unknown sender " + AddressText(p.from));
  }
  // The relay uses this name again in the spool folders, so it has to be the one that belongs to
  // the sender and sequence, not one chosen by whoever named the file.
  if (name != PacketFileName(p.from, p.sequence)) {
    return Refuse(name, "file name does not match its sender and sequence");
  }
  const MergeResult merged = standings_.Merge(p, week_);
  if (merged == MergeResult::TooNew) return Refuse(name, "week " + DateText(p.week) + " is ahead");
  ++counts_.received;
  // With any other result the packet still counts as received and leaves the inbound, but it is
  // not relayed.
  const bool newer = merged == MergeResult::Taken || merged == MergeResult::Renewed;
  if (newer && settings_.isHub()) {
    // Merge has just found this packet newer than what was held, so it may overwrite an earlier
    // one of the same board and week from this pass.
    newest_[{p.week, p.from}] = {name, std::move(bytes)};
  }
  // The file stays in the inbound until league.dat holds its scores; if the pass stops before
  // that, the next one reads it again.
  taken_.push_back(path);
}

void LeagueExchange::Refuse(const std::string& name, const std::string& reason) {
  platform::MakeDirectories(kBadFolder);
  const std::string target = BadName(name);
  // A refused file moves at once, without waiting for Commit, since league.dat will hold nothing
  // from it. The log line follows the move, so that it names a place where the file really is.
  MoveFile(settings_.inbound + "/" + name, target);
  platform::AppendFile(game::kGameLog, "League packet " + name + " refused (" + reason +
                                           "): moved to " + target + "\r\n");
  ++counts_.refused;
}

void LeagueExchange::Commit(const platform::DirectoryLock& lock, const std::string& bulletinFolder,
                            const PageRewrite* page) {
  // Old weeks go first, so that league.dat, the bulletins and the page are all made from the same
  // trimmed standings.
  standings_.DropOldWeeks(week_);
  platform::FileReplacements files(lock);
  files.Add(kLeagueDat, FormatStandings(standings_));
  AddLeagueBulletins(files, bulletinFolder, standings_, settings_.league, now_);
  if (page != nullptr) {
    game::AddStandingsPage(files, page->standings, page->heading,
                           {LeagueSection(settings_.league, standings_, week_)});
  }
  files.Commit();
  // Only now may the packets go, as their scores are in the committed file. If the pass stops
  // between the two steps, the next one meets packets it already holds.
  for (const std::string& path : taken_) platform::RemoveFile(path);
  taken_.clear();
  // Listing comes last, so an outbound that cannot be used throws only after the scores are
  // stored.
  PlaceSpool();
}

void LeagueExchange::PlaceSpool() {
  if (platform::KindOfEntry(kSpoolFolder) != platform::EntryKind::Directory) return;
  // The mailer makes its outbound; one that is not there is a mistyped
  // setting, and the packets wait in the spool until it is mended.
  if (platform::KindOfEntry(settings_.outbound) != platform::EntryKind::Directory) {
    throw platform::FileError(platform::kPathNotFound, settings_.outbound, ENOENT,
                              "Cannot use the outbound", "no such folder");
  }
  // Every folder gets its turn, not just those filled in this pass, so packets left waiting by
  // earlier passes are tried again.
  for (const std::string& tag : platform::ListDirectory(kSpoolFolder)) PlaceFor(tag);
}

void LeagueExchange::PlaceFor(const std::string& tag) {
  std::optional<FtnAddress> to = AddressOfTag(tag);
  // A folder whose name is not an address tag is passed over.
  if (!to) return;
  const std::string folder = std::string(kSpoolFolder) + "/" + tag;
  std::vector<std::string> files;
  for (const std::string& name : platform::ListDirectory(folder)) {
    if (IsPacketFileName(name)) files.push_back(Absolute(folder + "/" + name));
  }
  if (files.empty()) return;
  const BsoNode node = NodeInOutbound(settings_.outbound, settings_.address.zone, *to);
  // Files already listed are dropped before the busy flag is asked for, so a node with nothing new
  // is not made busy and its files do not count as waiting.
  files = UnlistedFiles(node, files);
  if (files.empty()) return;
  std::optional<BusyFlag> busy = BusyFlag::Take(node);
  if (!busy) {
    // The files stay where they are in the spool, and a later pass finds them again.
    counts_.waiting += static_cast<int>(files.size());
    return;
  }
  counts_.placed +=
      static_cast<int>(ListInFlowFile(*busy, FlowFilePath(node, settings_.flavour), files));
}

}  // namespace bourse::league

namespace bourse::league {

game::TopTenList CurrentTopTen() {
  const std::string file = game::TopTenFileName(game::kBaseName);
  const long long size = platform::FileSize(file);
  if (size < 0 || game::IsDamagedTopTenList(size)) {
    // Parsing an empty text still gives a list with its bulletin name, which RunLeaguePass needs
    // for the folder. Each entry is then set to the placeholder that OwnEntries leaves out, so the
    // packet goes out without scores.
    game::TopTenList none = game::ParseTopTen("", game::kBaseName);
    for (game::TopTenEntry& e : none.entries) e = {0, game::kNoName};
    return none;
  }
  return game::ParseTopTen(platform::ReadFile(file), game::kBaseName);
}

LeaguePassResult RunLeaguePass(const platform::DirectoryLock& lock, const LeagueSettings& settings,
                               const platform::LocalTime& now, const LeaguePass& pass) {
  LeagueExchange exchange(settings, now);
  // The inbound is read first, so that the hub's own scores and the tables are added to standings
  // that already hold the new packets.
  if (pass.receive) exchange.ReceiveInbound();
  const game::TopTenList list = CurrentTopTen();
  exchange.SendOwnScores(list);
  const std::string folder = game::FolderOf(list.bulletinName);
  LeaguePassResult result;
  std::optional<PageRewrite> page;
  if (pass.page) {
    try {
      // The standings keep a pointer to list, which therefore has to live until Commit has written
      // the page. If a record does not read, page stays empty, and both Commit and the copying
      // below leave the page out.
      page = PageRewrite{{&list, game::DatesOfList(list, game::ReadScoreDates()),
                          game::ReadHighScore(), game::ReadWeeklyBest()},
                         *pass.page};
    } catch (const platform::Failure& f) {
      result.problems.push_back(std::string("The standings page is left as it was: ") + f.what());
    }
  }
  exchange.Commit(lock, folder, page ? &*page : nullptr);
  // The counts are fetched after Commit, which is where placed and waiting are added up.
  result.counts = exchange.counts();
  for (std::string& failure : CopyLeagueBulletins(folder, pass.monoBulletinPath,
                                                  pass.colourBulletinPath, page.has_value())) {
    result.problems.push_back(std::move(failure));
  }
  return result;
}

}  // namespace bourse::league
