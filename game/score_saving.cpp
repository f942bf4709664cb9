// The player-entry and end-of-play saves under the game directory's lock.
#include "game/score_saving.h"

#include <cstring>
#include <vector>

#include "door/error_trap.h"
#include "door/name_case.h"
#include "game/scoring.h"
#include "game/standings_page.h"
#include "game/top_ten.h"
#include "platform/files.h"

namespace bourse::game {
namespace {

// A bulletin path the sysop has not set up is no reason to stop the visit,
// but LINTEL.ERR says which copy failed and why.
void CopyBulletin(const std::string& from, const std::string& to) {
  if (to.empty()) return;
  try {
    platform::CopyFile(from, to);
  } catch (const platform::Failure& f) {
    const std::string reason = f.sysErrno() != 0 ? std::strerror(f.sysErrno()) : f.what();
    door::LogFailureDetail(
        platform::Failure(f.code(), "Cannot copy " + from + " to " + to + ": " + reason));
  }
}

std::string ProperName(std::string name) {
  door::NameCase(name);
  return name;
}

}  // namespace

SavedEntry SavePlayerEntry(const EntryToSave& in) {
  platform::DirectoryLock lock;
  std::vector<PlayerRecord> players = ReadPlayers();
  SavedEntry out;
  out.entry = EnterPlayer(players, in.name, in.today, in.timesPerDay, in.startingMoney);
  if (out.entry.allowed) WritePlayers(players);
  out.playerCount = players.size();
  return out;
}

std::string SaveFinalScore(const ScoreToSave& in) {
  platform::DirectoryLock lock;
  std::vector<PlayerRecord> players = ReadPlayers();
  SettlePlayer(players, in.name, in.score, in.today);
  WritePlayers(players);

  HighScore high = ReadHighScore();
  if (RaiseHighScore(high, in.name, in.score, in.today)) WriteHighScore(high);

  TopTenList list = LoadTopTen(in.baseName);
  UpdateTopTen(list, TopTenScore(in.score), in.name, ProperName);
  WriteTopTen(TopTenFileName(in.baseName), list, in.productName, in.today, in.time);
  CopyBulletin(list.bulletinName, in.monoBulletinPath);
  CopyBulletin(ColourBulletinName(list.bulletinName), in.colourBulletinPath);
  const std::string page = WriteStandingsPage(list, high, in.productName, in.today, in.time);
  CopyBulletin(page, StandingsPageCopy(in.colourBulletinPath));
  return list.bulletinName;
}

void StopOnFileFailure(door::Visit& v, const platform::Failure& failure) {
  door::LogFailureDetail(failure);
  door::ErrorTrap(v, failure);
}

}  // namespace bourse::game
