// The LEAGUE command word.
#include "tools/league_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "game/data/data_files.h"
#include "game/data/standings_page.h"
#include "game/league/league_exchange.h"
#include "game/league/league_section.h"
#include "game/league/league_settings.h"
#include "platform/directory_lock.h"
#include "platform/text.h"

namespace bourse::tools {
namespace {

// Recognises the LEAGUE command line and runs one league pass. RunLeague enters the game
// directory, loads league.cfg, and under the directory lock hands the pass its settings, the time,
// the bulletin paths and the page heading. Its exit code is one of these three constants, and its
// messages go to out whatever the result.
constexpr int kDone = 0;
constexpr int kSomethingLeft = 1;
constexpr int kBadSettings = 2;

// The sysop's bulletin paths, when sysop.cfg reads.
game::GameConfig BulletinPaths(std::ostream& out) {
  try {
    return game::ReadSysopCfg();
  } catch (const platform::Failure& f) {
    out << "The league bulletins are not copied: " << f.what() << '\n';
    // The default settings let the pass go on, so a sysop.cfg that does not read does not stop the
    // exchange.
    return {};
  }
}

// The standings page's heading at this moment; a line of standings.cfg that
// does not read is said, and the page goes without it.
game::PageHeading PageHeadingNow(const platform::LocalTime& now, std::ostream& out) {
  const game::PageSettings page = game::ReadPageSettings();
  for (const std::string& problem : page.problems) out << problem << '\n';
  return {game::kProductName,      league::PageBoardName(page, ""), page.connect,
          platform::DateText(now), platform::TimeText(now),         now.utcOffsetMinutes};
}

}  // namespace

// Only the command word is matched without regard to case; the directory is not looked at here.
bool IsLeagueCommand(const std::vector<std::string>& args) {
  return (args.size() == 1 || args.size() == 2) && platform::Capitals(args[0]) == kLeagueWord;
}

int RunLeague(const std::vector<std::string>& args, std::ostream& out,
              const platform::Clock& clock) {
  // This comes before any file is read, because the game's files are looked up in the current
  // directory.
  if (args.size() == 2 && ::chdir(args[1].c_str()) != 0) {
    out << "Cannot enter the game directory " << platform::ControlsAsQuestionMarks(args[1]) << ": "
        << std::strerror(errno) << '\n';
    return kBadSettings;
  }
  std::optional<league::LeagueSettings> settings;
  try {
    settings = league::LoadLeagueSettings();
  } catch (const platform::Failure& f) {
    out << f.what() << '\n';
    return kBadSettings;
  }
  // No settings without an exception means there is no league.cfg, which is normal for a board
  // outside a league and ends with 0.
  if (!settings) {
    out << "No " << league::kLeagueCfg << " here: this board plays in no league.\n";
    return kDone;
  }
  if (league::LeagueSettingsReadableByOthers()) {
    out << "Warning: " << league::kLeagueCfg
        << " holds the league key and other users can read it (chmod 600 " << league::kLeagueCfg
        << ").\n";
  }
  try {
    // Held to the end of this block, so reading sysop.cfg and the whole pass happen under one
    // lock.
    platform::DirectoryLock lock;
    const game::GameConfig paths = BulletinPaths(out);
    // One reading of the clock serves both the pass and the page heading.
    const platform::LocalTime now = clock.Now();
    const league::LeaguePassResult result = league::RunLeaguePass(
        lock, *settings, now,
        {true, paths.monoBulletinPath, paths.colourBulletinPath, PageHeadingNow(now, out)});
    for (const std::string& problem : result.problems) out << problem << '\n';
    out << "League " << settings->league << ": " << league::CountsText(result.counts) << '\n';
    // No refusals but two waiting ends with 1, and so does a pass that only reported a problem.
    const bool left = result.counts.refused > 0 || result.counts.waiting > 0;
    return left || !result.problems.empty() ? kSomethingLeft : kDone;
  } catch (const platform::Failure& f) {
    out << f.what() << '\n';
    return kSomethingLeft;
  }
}

}  // namespace bourse::tools
