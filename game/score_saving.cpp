// The player-entry and end-of-play saves under the game directory's lock.
#include "game/score_saving.h"

#include <optional>
#include <vector>

#include "door/error_trap.h"
#include "game/data/name_case.h"
#include "game/data/standings_page.h"
#include "game/league/league_exchange.h"
#include "game/league/league_section.h"
#include "game/league/league_settings.h"
#include "game/scoring.h"
#include "game/top_ten.h"
#include "platform/directory_lock.h"
#include "platform/file_replacements.h"
#include "platform/text.h"

namespace bourse::game {
namespace {

// A copy for the sysop (a bulletin, or the page beside the colour
// bulletin's copy) goes into the same step as the files it copies. A path the
// sysop has not set up is no reason to stop the save, but LINTEL.ERR says
// which copy failed and why; a copy onto the file itself is no copy.
void AddCopy(platform::FileReplacements& set, const std::string& from, const std::string& bytes,
             const std::string& to) {
  try {
    if (set.Replaces(to)) return;
    set.Add(to, bytes, platform::Readers::Everyone);
  } catch (const platform::FileError& f) {
    door::LogFailureDetail(
        platform::Failure(f.code(), "Cannot copy " + from + " to " + to + ": " + f.reason()));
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

// The lock is held; the end of play's step has committed.
void HandOverToLeague(const platform::DirectoryLock& lock, const ScoreToSave& in) {
  try {
    const std::optional<league::LeagueSettings> settings = league::LoadLeagueSettings();
    if (!settings) return;
    const league::LeaguePassResult result =
        league::RunLeaguePass(lock, *settings, in.moment,
                              {false, in.monoBulletinPath, in.colourBulletinPath, std::nullopt});
    for (const std::string& problem : result.problems) LogLeagueFailure(problem);
  } catch (const platform::Failure& f) {
    LogLeagueFailure(f.what());
  }
}

std::string ProperName(std::string name) {
  NameCase(name);
  return name;
}

}  // namespace

// players.dat is read as a stream and its replacement written as it is
// read, one record at a time, so a save holds one record whatever the
// number of players. The replacement is renamed over the file only when the
// set commits, after every line has been read and checked: a damaged line
// anywhere stops the save with the file as it was. The end of play is one
// step: players.dat, bxhighs.dat, the list, its bulletins, the dates of its
// scores, the page and the sysop's copies are all new or all old, whenever
// the program is stopped.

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

SavedScore SaveFinalScore(const ScoreToSave& in) {
  const platform::DirectoryLock lock;
  platform::FileReplacements step(lock);
  {
    PlayerFileReader players;
    PlayerFileWriter rewritten(step);
    while (PlayerRecord* p = players.Next()) {
      if (SettlePlayer(*p, in.name, in.score, in.today)) {
        rewritten.Write(*p);
      } else {
        rewritten.Copy(players);
      }
    }
  }
  HighScore high = ReadHighScore();
  if (RaiseHighScore(high, in.name, in.score, in.today)) {
    step.Add(kHighScoreDat, FormatHighScore(high));
  }
  TopTenList list = LoadTopTen(in.baseName);
  const TopTenList before = list;
  UpdateTopTen(list, TopTenScore(in.score), in.name, ProperName);
  const ScoreDates dates = DatesAfterPlay(list, ReadScoreDates(), in.name, in.today);
  const TopTenBulletins bulletins =
      AddTopTenFiles(step, TopTenFileName(in.baseName), list, in.productName, in.today, in.time);
  step.Add(kScoreDatesFile, FormatScoreDates(list, dates));
  const PageHeading heading{in.productName, in.boardName, in.connectUrl,
                            in.today,       in.time,      in.utcOffsetMinutes};
  std::vector<PageSection> more;
  if (std::optional<PageSection> section = league::LeagueSectionAfterPlay(list, in.moment)) {
    more.push_back(std::move(*section));
  }
  const StandingsPageFile page =
      AddStandingsPage(step, {&list, dates, high, ReadWeeklyBest()}, heading, more);

  SavedScore saved{list.bulletinName, {}};
  const std::string colourName = ColourBulletinName(list.bulletinName);
  if (platform::Trim(in.monoBulletinPath).empty()) {
    saved.copiesSkipped.push_back(list.bulletinName);
  } else {
    AddCopy(step, list.bulletinName, bulletins.plain, in.monoBulletinPath);
  }
  if (platform::Trim(in.colourBulletinPath).empty()) {
    saved.copiesSkipped.push_back(colourName);
    saved.copiesSkipped.push_back(page.path);
  } else {
    AddCopy(step, colourName, bulletins.colour, in.colourBulletinPath);
    const std::string pageCopy = StandingsPageCopy(in.colourBulletinPath);
    if (!pageCopy.empty()) AddCopy(step, page.path, page.bytes, pageCopy);
  }
  step.Commit();
  if (!SameEntries(before, list)) HandOverToLeague(lock, in);
  return saved;
}

void StopOnFileFailure(door::Visit& v, const platform::Failure& failure) {
  door::ErrorTrap(v, failure);
}

}  // namespace bourse::game
