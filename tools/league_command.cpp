// The LEAGUE command word.
#include "tools/league_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "game/data/data_files.h"
#include "game/league/league_exchange.h"
#include "game/league/league_settings.h"
#include "platform/directory_lock.h"
#include "platform/text.h"

namespace bourse::tools {
namespace {

constexpr int kDone = 0;
constexpr int kSomethingLeft = 1;
constexpr int kBadSettings = 2;

// The sysop's bulletin paths, when sysop.cfg reads.
game::GameConfig BulletinPaths(std::ostream& out) {
  try {
    return game::ReadSysopCfg();
  } catch (const platform::Failure& f) {
    out << "The league bulletins are not copied: " << f.what() << '\n';
    return {};
  }
}

}  // namespace

bool IsLeagueCommand(const std::vector<std::string>& args) {
  return (args.size() == 1 || args.size() == 2) && platform::Capitals(args[0]) == kLeagueWord;
}

int RunLeague(const std::vector<std::string>& args, std::ostream& out,
              const platform::Clock& clock) {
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
    platform::DirectoryLock lock;
    const game::GameConfig paths = BulletinPaths(out);
    const league::LeaguePassResult result = league::RunLeaguePass(
        lock, *settings, clock.Now(), {true, paths.monoBulletinPath, paths.colourBulletinPath});
    for (const std::string& failure : result.copyFailures) out << failure << '\n';
    out << "League " << settings->league << ": " << league::CountsText(result.counts) << '\n';
    const bool left = result.counts.refused > 0 || result.counts.waiting > 0;
    return left || !result.copyFailures.empty() ? kSomethingLeft : kDone;
  } catch (const platform::Failure& f) {
    out << f.what() << '\n';
    return kSomethingLeft;
  }
}

}  // namespace bourse::tools
