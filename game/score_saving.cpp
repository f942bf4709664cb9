// The player-entry and end-of-play saves under the game directory's lock.
#include "game/score_saving.h"

#include <cstring>
#include <optional>
#include <vector>

#include "door/error_trap.h"
#include "door/name_case.h"
#include "game/league/league_exchange.h"
#include "game/league/league_settings.h"
#include "game/league_section.h"
#include "game/scoring.h"
#include "game/standings_page.h"
#include "game/top_ten.h"
#include "platform/append_file.h"
#include "platform/directory_lock.h"
#include "platform/file_replacements.h"

namespace bourse::game {
namespace {

// A bulletin path the sysop has not set up is no reason to stop the visit,
// but LINTEL.ERR says which copy failed and why, and bourse.log which copy
// an empty path leaves out.
void CopyBulletin(const std::string& from, const std::string& to) {
  if (to.empty()) {
    try {
      platform::AppendFile(kGameLog, from + " not copied: its path in sysop.cfg is empty\r\n");
    } catch (const platform::Failure&) {
      // The play's end goes on without the note.
    }
    return;
  }
  try {
    platform::CopyFile(from, to);
  } catch (const platform::Failure& f) {
    const std::string reason = f.sysErrno() != 0 ? std::strerror(f.sysErrno()) : f.what();
    door::LogFailureDetail(
        platform::Failure(f.code(), "Cannot copy " + from + " to " + to + ": " + reason));
  }
}

bool SameEntries(const TopTenList& a, const TopTenList& b) {
  for (size_t i = 0; i < a.entries.size(); ++i) {
    if (a.entries[i].score != b.entries[i].score || a.entries[i].name != b.entries[i].name) {
      return false;
    }
  }
  return true;
}

void LogLeagueFailure(const std::string& what) {
  door::LogFailureDetail(platform::Failure(platform::kPathFileAccessError, "League: " + what));
}

// The lock is held; the list's save has committed.
void HandOverToLeague(const ScoreToSave& in) {
  try {
    const std::optional<league::LeagueSettings> settings = league::LoadLeagueSettings();
    if (!settings) return;
    const league::LeaguePassResult result = league::RunLeaguePass(
        *settings, in.moment, {false, in.monoBulletinPath, in.colourBulletinPath});
    for (const std::string& failure : result.copyFailures) LogLeagueFailure(failure);
  } catch (const platform::Failure& f) {
    LogLeagueFailure(f.what());
  }
}

std::string ProperName(std::string name) {
  door::NameCase(name);
  return name;
}

}  // namespace

// players.dat is read as a stream and its replacement written as it is
// read, one record at a time, so a save holds one record whatever the
// number of players. The replacement is renamed over the file only when the
// set commits, after every line has been read and checked: a damaged line
// anywhere stops the save with the file as it was.

SavedEntry SavePlayerEntry(const EntryToSave& in) {
  platform::DirectoryLock lock;
  PlayerFileReader players;
  platform::FileReplacements out;
  PlayerFileWriter rewritten(out);
  EntryRules rules(in.name, in.today, in.timesPerDay, in.startingMoney);
  SavedEntry saved;
  while (PlayerRecord* p = players.Next()) {
    ++saved.playerCount;
    if (rules.Apply(*p)) {
      rewritten.Write(*p);
    } else if (!rules.turnedAway()) {  // a caller turned away changes nothing
      rewritten.Copy(players);
    }
  }
  if (std::optional<PlayerRecord> added = rules.Enrolment()) {
    rewritten.Write(*added);
    ++saved.playerCount;
  }
  saved.entry = rules.result();
  if (saved.entry.allowed) out.Commit();
  return saved;
}

std::string SaveFinalScore(const ScoreToSave& in) {
  platform::DirectoryLock lock;
  HighScore high;
  {
    PlayerFileReader players;
    platform::FileReplacements out;
    PlayerFileWriter rewritten(out);
    while (PlayerRecord* p = players.Next()) {
      if (SettlePlayer(*p, in.name, in.score, in.today)) {
        rewritten.Write(*p);
      } else {
        rewritten.Copy(players);
      }
    }
    high = ReadHighScore();
    if (RaiseHighScore(high, in.name, in.score, in.today)) {
      out.Add(kHighScoreDat, FormatHighScore(high));
    }
    out.Commit();  // players.dat first, then bxhighs.dat
  }

  TopTenList list = LoadTopTen(in.baseName);
  const TopTenList before = list;
  UpdateTopTen(list, TopTenScore(in.score), in.name, ProperName);
  const ScoreDates dates = DatesAfterPlay(list, ReadScoreDates(), in.name, in.today);
  // The list, its bulletins, the dates and the page, flushed and renamed as one set.
  platform::FileReplacements standings;
  AddTopTenFiles(standings, TopTenFileName(in.baseName), list, in.productName, in.today, in.time);
  standings.Add(kScoreDatesFile, FormatScoreDates(list, dates));
  const PageHeading heading{in.productName, in.boardName, in.connectUrl,
                            in.today,       in.time,      in.utcOffsetMinutes};
  std::vector<PageSection> more;
  if (std::optional<PageSection> section = LeagueSection(list, in.moment)) {
    more.push_back(std::move(*section));
  }
  const std::string page = AddStandingsPage(standings, list, dates, high, heading, more);
  standings.Commit();
  CopyBulletin(list.bulletinName, in.monoBulletinPath);
  CopyBulletin(ColourBulletinName(list.bulletinName), in.colourBulletinPath);
  CopyBulletin(page, StandingsPageCopy(in.colourBulletinPath));
  if (!SameEntries(before, list)) HandOverToLeague(in);
  return list.bulletinName;
}

void StopOnFileFailure(door::Visit& v, const platform::Failure& failure) {
  door::ErrorTrap(v, failure);
}

}  // namespace bourse::game
