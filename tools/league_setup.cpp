// Writing league.cfg from the setup utility.
#include "tools/league_setup.h"

#include <optional>
#include <string>

#include "game/league/league_settings.h"
#include "game/league/packet_signature.h"
#include "platform/directory_lock.h"
#include "platform/text.h"

namespace bourse::tools {
namespace {

// Asks for the league settings one after another, builds the text of a league.cfg from the answers
// and gives it to the game's parser before anything is written. The settings read at the start
// supply the value for an answer left empty. Input that ends during the questions throws
// InputEnded and leaves the file as it was, since writing comes after the last of them.
constexpr const char* kNewKey = "NEW";

// Returns the trimmed answer, or now when only blanks were typed. The hint is left out when there
// is no value to keep.
std::string Ask(ToolConsole& c, const std::string& question, const std::string& now) {
  c.PrintLine(question + (now.empty() ? "" : "  (Enter keeps: " + now + ")"));
  std::optional<std::string> answer = c.Prompt("---> ");
  if (!answer) throw InputEnded();
  const std::string typed = platform::Trim(*answer);
  return typed.empty() ? now : typed;
}

// The settings as league.cfg holds them now, when it reads.
std::optional<league::LeagueSettings> Current(ToolConsole& c) {
  try {
    return league::LoadLeagueSettings();
  } catch (const platform::Failure& f) {
    c.PrintLine(std::string("The league.cfg there now does not read: ") + f.what());
    return std::nullopt;
  }
}

// Returns an empty string when nothing was typed; the caller then puts in the key already set. NEW
// is taken in any case.
std::string AskKey(ToolConsole& c, bool haveKey) {
  c.PrintLine("Enter the league's key (the same on every board, at least 16 characters),");
  c.PrintLine(std::string("or ") + kNewKey + " to make a new one" +
              (haveKey ? " (Enter keeps the key set now):" : ":"));
  std::optional<std::string> answer = c.Prompt("---> ");
  if (!answer) throw InputEnded();
  const std::string typed = platform::Trim(*answer);
  if (platform::Capitals(typed) != kNewKey) return typed;
  c.PrintLine("A new key is written to league.cfg. Give it to each member's sysop privately:");
  c.PrintLine("it is the line \"key = ...\" of the file.");
  return league::NewLeagueKey();
}

// Typed members replace the whole list: with three members set, typing one leaves one. The present
// members are written out again only when nothing was typed.
std::string MembersText(ToolConsole& c, const league::LeagueSettings& now) {
  c.PrintLine("This board is the hub. Enter each member board as ADDRESS BOARD NAME,");
  c.PrintLine("one a line, and an empty line to end (nothing typed keeps the members now):");
  std::string text;
  for (;;) {
    std::optional<std::string> line = c.Prompt("member ---> ");
    if (!line) throw InputEnded();
    const std::string member = platform::Trim(*line);
    if (member.empty()) break;
    text += "member = " + member + "\n";
  }
  if (!text.empty()) return text;
  for (const league::MemberBoard& m : now.members) {
    text += "member = " + league::AddressText(m.address) + " " + m.board + "\n";
  }
  return text;
}

}  // namespace

void MakeLeagueConfig(ToolConsole& c) {
  c.SetColour(1);
  c.PrintLine("Now setting up league play: league.cfg");
  c.SetColour(15);
  const std::optional<league::LeagueSettings> now = Current(c);
  // Stays at its defaults when no settings could be loaded, so the questions can use it without a
  // test.
  league::LeagueSettings shown;
  if (now) shown = *now;
  // An empty league name marks settings that were not loaded, and their default addresses must not
  // be offered as answers to keep.
  auto address = [](const league::LeagueSettings& s, const league::FtnAddress& a) {
    return s.league.empty() ? std::string() : league::AddressText(a);
  };
  std::string text;
  text += "league = " + Ask(c, "The league's name:", shown.league) + "\n";
  const std::string own =
      Ask(c, "This board's FTN address (zone:net/node[.point]):", address(shown, shown.address));
  text += "address = " + own + "\n";
  text += "board = " + Ask(c, "The name shown beside this board's players:", shown.board) + "\n";
  const std::string hub =
      Ask(c, "The hub's address (this board's own when it is the hub):", address(shown, shown.hub));
  text += "hub = " + hub + "\n";
  const std::string key = AskKey(c, now.has_value());
  // With neither a typed key nor loaded settings the value stays empty, and the parser judges it
  // with the rest.
  text += "key = " + (key.empty() && now ? now->key : key) + "\n";
  text += "outbound = " +
          Ask(c, "The mailer's BSO outbound folder for this board's zone:", shown.outbound) + "\n";
  text += "inbound = " +
          Ask(c, "The folder where the mailer puts the files it receives:", shown.inbound) + "\n";
  text += "flavour = " +
          Ask(c, "How the mailer sends (normal, crash or hold):",
              std::string(league::FlavourName(shown.flavour))) +
          "\n";
  // Only the hub lists the members, so the question comes up when both addresses are the same.
  if (own == hub) text += MembersText(c, shown);
  try {
    // Parsing comes first, so an answer it rejects throws before the file is touched. The lock is
    // taken only after that and is not held while the sysop types.
    const league::LeagueSettings settings = league::ParseLeagueSettings(text, league::kLeagueCfg);
    platform::DirectoryLock lock;
    league::WriteLeagueSettings(settings);
    c.SetColour(12);
    c.PrintLine("league.cfg is written, readable by its owner alone.");
  } catch (const league::LeagueSettingsError& e) {
    c.SetColour(12);
    c.PrintLine("Not written: " + e.problem());
  }
  c.SetColour(7);
  if (!c.Prompt("Press ENTER to continue.")) throw InputEnded();
}

}  // namespace bourse::tools
