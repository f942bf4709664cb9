// league.cfg: whether this board plays in a league, and how. Lines
// "key = value"; "#" starts a comment; blank lines are ignored. No league.cfg
// means no league, and nothing of the board changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/ftn_address.h"
#include "platform/failure.h"

namespace bourse::league {

inline constexpr const char* kLeagueCfg = "league.cfg";
// The shortest league key taken: a short shared secret could be guessed from
// any packet signed with it.
inline constexpr size_t kShortestKey = 16;

enum class Flavour { Normal, Crash, Hold };

struct MemberBoard {
  FtnAddress address;
  std::string board;
};

struct LeagueSettings {
  std::string league;
  FtnAddress address;
  std::string board;
  FtnAddress hub;
  std::string key;
  std::string outbound;
  std::string inbound;
  Flavour flavour = Flavour::Normal;
  std::vector<MemberBoard> members;  // the hub's member lines

  bool isHub() const { return address == hub; }
  const MemberBoard* Member(const FtnAddress& a) const;
};

// A league.cfg that does not read: the file, the line (0 for the file as a
// whole) and what is wrong. Never carries the key's value.
class LeagueSettingsError : public platform::Failure {
 public:
  LeagueSettingsError(std::string file, int line, std::string problem);
  const std::string& file() const { return file_; }
  int lineNumber() const { return line_; }
  // What is wrong, without the file and line.
  const std::string& problem() const { return problem_; }

 private:
  std::string file_;
  int line_;
  std::string problem_;
};

// Reads league settings from text; file names them in errors.
LeagueSettings ParseLeagueSettings(std::string_view text, const std::string& file);

// league.cfg of the current directory; nothing when there is none.
std::optional<LeagueSettings> LoadLeagueSettings();

// The text of a league.cfg holding settings.
std::string FormatLeagueSettings(const LeagueSettings& settings);

// Writes league.cfg, readable by its owner alone.
void WriteLeagueSettings(const LeagueSettings& settings);

// Whether league.cfg may be read by users other than its owner.
bool LeagueSettingsReadableByOthers();

std::string_view FlavourName(Flavour flavour);

}  // namespace bourse::league
