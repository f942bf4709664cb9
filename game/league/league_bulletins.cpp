// The two league bulletins' layouts.
#include "game/league/league_bulletins.h"

#include "game/data/records.h"
#include "game/data/standings_page.h"
#include "platform/text.h"

namespace bourse::league {
namespace {

constexpr const char* kCrLf = "\r\n";
// One column less than the 80 that Centred reckons with, so a rule leaves the last column free.
constexpr size_t kRuleLength = 79;
constexpr char kDoubleRule = static_cast<char>(205);
// Each code sets weight, foreground and background together, so a painted piece looks the same
// whatever came before it. The board colour starts with 0, which also ends the bold of the others.
constexpr const char* kTitleColour = "\x1b[1;37;40m";
constexpr const char* kDateColour = "\x1b[1;32;40m";
constexpr const char* kRuleColour = "\x1b[1;33;40m";
constexpr const char* kHeadColour = "\x1b[1;35;40m";
constexpr const char* kLeaderColour = "\x1b[1;31;40m";
constexpr const char* kPlaceColour = "\x1b[1;36;40m";
constexpr const char* kBoardColour = "\x1b[0;37;40m";

std::string Centred(const std::string& text) {
  // A text of 40 characters gets 20 blanks. The test keeps the unsigned subtraction from wrapping
  // round on longer texts, which get none. Colour codes would count as width, so Paint goes round
  // the centred text and not inside it.
  const size_t pad = text.size() < 80 ? (80 - text.size()) / 2 : 0;
  return std::string(pad, ' ') + text;
}

std::string Padded(std::string text, size_t width) {
  // The cut comes first, so that width - text.size() below cannot go under zero.
  if (text.size() > width) text.resize(width);
  return text + std::string(width - text.size(), ' ');
}

// "  1. Name                       Board                         $12,345"
std::string PlaceLine(const LeaguePlace& p) {
  // A rank of up to three digits and an amount of up to 15 characters make a line of 78 columns (3
  // + 2 + 28 + 1 + 28 + 1 + 15), which stays within the rule.
  return platform::RightAligned(std::to_string(p.rank), 3) + ". " + Padded(p.name, 28) + " " +
         Padded(p.board, 28) + " " +
         platform::RightAligned(game::MoneyText(game::Money::FromDollars(p.score)), 15);
}

struct Look {
  bool colour;
  // Nothing is put behind the text to end the colour; it holds until the next painted piece.
  // Without colour the text passes unchanged, which lets both bulletins share one layout.
  std::string Paint(const char* code, const std::string& text) const {
    return colour ? code + text : text;
  }
};

std::string Rule(const Look& look) {
  return look.colour ? kRuleColour + std::string(kRuleLength, kDoubleRule)
                     : std::string(kRuleLength, '=');
}

void AddWeek(std::string& out, const Look& look, const LeagueStandings& s, LeagueDate week,
             const std::string& heading) {
  out += look.Paint(kHeadColour, heading + " (week of " + DateText(week) + ")") + kCrLf;
  const std::vector<LeaguePlace> table = LeagueTable(s, week);
  if (table.empty()) out += look.Paint(kBoardColour, "   No scores yet.") + kCrLf;
  // The limit counts lines and not ranks. With an empty table the loop adds nothing after the
  // message above.
  for (size_t i = 0; i < table.size() && i < kBulletinPlaces; ++i) {
    // The leader's colour goes by rank and not by position, so every line of rank 1 gets it.
    out +=
        look.Paint(table[i].rank == 1 ? kLeaderColour : kPlaceColour, PlaceLine(table[i])) + kCrLf;
  }
}

std::string Format(const Look& look, const LeagueStandings& s, std::string_view league,
                   LeagueDate week, const platform::LocalTime& now) {
  std::string out;
  out +=
      look.Paint(kTitleColour, Centred(std::string(league) + ": standings of every board")) + kCrLf;
  out += look.Paint(kDateColour, Centred("Last updated on " + platform::DateText(now) + " at " +
                                         platform::TimeText(now).substr(0, 5))) +
         kCrLf;
  out += Rule(look) + kCrLf;
  AddWeek(out, look, s, week, "This week");
  out += kCrLf;
  AddWeek(out, look, s, PreviousWeek(week), "Last week's final standings");
  out += Rule(look) + kCrLf;
  return out;
}

}  // namespace

std::string FormatLeaguePlain(const LeagueStandings& s, std::string_view league, LeagueDate week,
                              const platform::LocalTime& now) {
  return Format(Look{false}, s, league, week, now);
}

std::string FormatLeagueColour(const LeagueStandings& s, std::string_view league, LeagueDate week,
                               const platform::LocalTime& now) {
  return Format(Look{true}, s, league, week, now);
}

void AddLeagueBulletins(platform::FileReplacements& files, const std::string& folder,
                        const LeagueStandings& s, std::string_view league,
                        const platform::LocalTime& now) {
  // The week comes from the same clock reading as the exchange's own, so the headings match the
  // week its packets were merged under. Both files are only queued here and appear when the caller
  // commits the set.
  const LeagueDate week = WeekOf(DateOf(now));
  files.Add(folder + kLeagueBulletin, FormatLeaguePlain(s, league, week, now),
            platform::Readers::Everyone);
  files.Add(folder + kLeagueColourBulletin, FormatLeagueColour(s, league, week, now),
            platform::Readers::Everyone);
}

std::vector<std::string> CopyLeagueBulletins(const std::string& folder, std::string_view monoPath,
                                             std::string_view colourPath, bool withPage) {
  std::vector<std::string> failures;
  auto copy = [&](const char* name, std::string_view beside) {
    if (beside.empty()) return;
    // Only the folder of the sysop's path counts: beside "bbs/top.asc" the copy is
    // "bbs/league.blt".
    const std::string to = game::FolderOf(beside) + name;
    try {
      platform::CopyFile(folder + name, to, platform::Readers::Everyone);
    } catch (const platform::Failure& f) {
      failures.push_back(f.what());
    }
  };
  copy(kLeagueBulletin, monoPath);
  copy(kLeagueColourBulletin, colourPath);
  // An empty StandingsPageCopy means that this path gets no page, even when withPage is set.
  if (withPage && !game::StandingsPageCopy(colourPath).empty())
    copy(game::kStandingsPage, colourPath);
  return failures;
}

}  // namespace bourse::league
