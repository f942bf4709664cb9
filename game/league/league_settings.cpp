// Reading, checking and writing league.cfg.
#include "game/league/league_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "game/league/score_packet.h"
#include "platform/dos_path.h"
#include "platform/file_error.h"
#include "platform/file_replacements.h"
#include "platform/folders.h"
#include "platform/input_file.h"
#include "platform/line_reader.h"
#include "platform/text.h"

namespace bourse::league {
namespace {

// Turns the text of league.cfg into a LeagueSettings and back. ParseLeagueSettings cuts comments
// and blanks from a line, splits it into key and value and hands both to Take, which stores the
// value and marks the key in Seen; CheckWhole then tests what no single line can show. Reading
// carries the file's name and the current line into every complaint, and its Fail throws, so a
// caller gets checked settings or none. WriteLeagueSettings goes the other way, settling the
// file's mode before the formatted text replaces it.
constexpr int kBadSettings = platform::kSyntaxError;
constexpr size_t kMaxSettingsBytes = 64 * 1024;

// Read in both directions, by FlavourOf from name to value and by FlavourName from value to name,
// so a new flavour needs a row here and a larger array size.
constexpr std::array<std::pair<Flavour, std::string_view>, 3> kFlavours = {{
    {Flavour::Normal, "normal"},
    {Flavour::Crash, "crash"},
    {Flavour::Hold, "hold"},
}};

// Holds the file name by reference, so it must not outlive the string it was made from. Fail never
// returns, which lets the helpers below use a value straight after its check.
struct Reading {
  const std::string& file;
  int line = 0;
  [[noreturn]] void Fail(const std::string& problem) const {
    throw LeagueSettingsError(file, line, problem);
  }
};

FtnAddress AddressOf(const Reading& r, std::string_view key, std::string_view value) {
  std::optional<FtnAddress> a = ParseFtnAddress(value);
  if (!a) r.Fail(std::string(key) + " is no address of the form zone:net/node[.point]");
  return *a;
}

// Applies the same test as the packet and league.dat readers, so a name taken here is one they
// take too.
std::string NameOf(const Reading& r, std::string_view key, std::string_view value) {
  if (!IsPacketName(value)) {
    r.Fail(std::string(key) + " must be 1 to " + std::to_string(kMaxLeagueName) +
           " characters without control characters");
  }
  return std::string(value);
}

std::string FolderOf(const Reading& r, std::string_view key, std::string_view value) {
  // The empty test comes first because front() of an empty view is undefined. Whether the folder
  // exists is not looked at.
  if (value.empty() || value.front() != '/') r.Fail(std::string(key) + " must be an absolute path");
  return std::string(value);
}

MemberBoard MemberOf(const Reading& r, std::string_view value) {
  // Only the first blank splits: "2:5020/1 North Star" gives the address 2:5020/1 and the board
  // North Star, whose inner blank stays.
  const size_t blank = value.find(' ');
  if (blank == std::string_view::npos) r.Fail("member needs an address and a board name");
  MemberBoard m;
  m.address = AddressOf(r, "member", value.substr(0, blank));
  m.board = NameOf(r, "member's board", platform::Trim(value.substr(blank + 1)));
  return m;
}

Flavour FlavourOf(const Reading& r, std::string_view value) {
  for (const auto& [flavour, name] : kFlavours) {
    // Both sides are put in capitals, so Crash and CRASH match as well as crash.
    if (platform::Capitals(value) == platform::Capitals(name)) return flavour;
  }
  r.Fail("flavour must be normal, crash or hold");
}

// The keys seen, so that each is given once and the required ones are there.
struct Seen {
  // There is no flag for member, the one key that may repeat. The flavour flag only catches a
  // second line; CheckWhole does not ask for it, since Normal is the default.
  bool league = false, address = false, board = false, hub = false, key = false, outbound = false,
       inbound = false, flavour = false;
};

void Take(LeagueSettings& s, Seen& seen, const Reading& r, const std::string& key,
          std::string_view value) {
  // Called before the value is looked at, so a second line is reported as a repeat even when its
  // value is bad too.
  auto once = [&](bool& flag) {
    if (flag) r.Fail(key + " is given twice");
    flag = true;
  };
  if (key == "league") {
    once(seen.league);
    s.league = NameOf(r, key, value);
  } else if (key == "address") {
    once(seen.address);
    s.address = AddressOf(r, key, value);
  } else if (key == "board") {
    once(seen.board);
    s.board = NameOf(r, key, value);
  } else if (key == "hub") {
    once(seen.hub);
    s.hub = AddressOf(r, key, value);
  } else if (key == "key") {
    once(seen.key);
    if (value.size() < kShortestKey) {
      // The message gives the length wanted and not the value, which keeps the key out of error
      // texts.
      r.Fail("key must be at least " + std::to_string(kShortestKey) + " characters");
    }
    s.key = std::string(value);
  } else if (key == "outbound") {
    once(seen.outbound);
    s.outbound = FolderOf(r, key, value);
  } else if (key == "inbound") {
    once(seen.inbound);
    s.inbound = FolderOf(r, key, value);
  } else if (key == "flavour") {
    once(seen.flavour);
    s.flavour = FlavourOf(r, value);
  } else if (key == "member") {
    s.members.push_back(MemberOf(r, value));
    // The new member is already last in the list, so the loop stops one short of it; for the first
    // member it does not run at all.
    for (size_t i = 0; i + 1 < s.members.size(); ++i) {
      if (s.members[i].address == s.members.back().address) r.Fail("member is given twice");
    }
  } else {
    // The key is raw text from the file, so its control characters are replaced before it goes
    // into a message.
    r.Fail("unknown setting " + platform::ControlsAsQuestionMarks(key));
  }
}

void CheckWhole(const LeagueSettings& s, const Seen& seen, Reading& r) {
  r.line = 0;
  const std::array<std::pair<bool, const char*>, 7> required = {{
      {seen.league, "league"},
      {seen.address, "address"},
      {seen.board, "board"},
      {seen.hub, "hub"},
      {seen.key, "key"},
      {seen.outbound, "outbound"},
      {seen.inbound, "inbound"},
  }};
  for (const auto& [given, name] : required) {
    if (!given) r.Fail(std::string("the setting ") + name + " is missing");
  }
  // isHub compares address with hub, which means something only after the loop above has shown
  // that both were given. These checks must stay below it.
  if (!s.isHub() && !s.members.empty()) r.Fail("member lines belong in the hub's league.cfg");
  if (s.isHub() && s.members.empty()) r.Fail("the hub needs a member line for each member board");
  if (s.Member(s.address) != nullptr) r.Fail("the hub cannot be its own member");
}

}  // namespace

// The pointer leads into members and holds only until that vector changes. Parsed settings have no
// address twice, so the first match is the only one.
const MemberBoard* LeagueSettings::Member(const FtnAddress& a) const {
  for (const MemberBoard& m : members) {
    if (m.address == a) return &m;
  }
  return nullptr;
}

LeagueSettingsError::LeagueSettingsError(std::string file, int line, std::string problem)
    : platform::Failure(kBadSettings,
                        file + (line > 0 ? ", line " + std::to_string(line) : "") + ": " + problem),
      file_(std::move(file)),
      line_(line),
      problem_(std::move(problem)) {}

std::string_view FlavourName(Flavour flavour) {
  for (const auto& [f, name] : kFlavours) {
    if (f == flavour) return name;
  }
  // Reached only by a value outside the table; the name returned is still one FlavourOf can read.
  return "normal";
}

LeagueSettings ParseLeagueSettings(std::string_view text, const std::string& file) {
  LeagueSettings s;
  Seen seen;
  Reading r{file};
  for (const std::string& raw : platform::SplitLines(text)) {
    // Counted before any line is skipped, so that blank and comment lines keep the number in step
    // with the file.
    ++r.line;
    std::string_view line = raw;
    const size_t hash = line.find('#');
    // The cut comes before the split, so a "#" ends a value wherever it stands.
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    const std::string trimmed = platform::Trim(line);
    if (trimmed.empty()) continue;
    // The first "=" splits, and later ones stay in the value: "key = ab=cd" gives ab=cd.
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos) r.Fail("a setting is written key = value");
    const std::string key = platform::Trim(std::string_view(trimmed).substr(0, equals));
    const std::string value = platform::Trim(std::string_view(trimmed).substr(equals + 1));
    Take(s, seen, r, key, value);
  }
  CheckWhole(s, seen, r);
  return s;
}

std::optional<LeagueSettings> LoadLeagueSettings() {
  // Only a missing entry means no league. A file that is there but does not parse throws, so a
  // typing error is not taken for a board without a league.
  if (platform::KindOfEntry(kLeagueCfg) == platform::EntryKind::Missing) return std::nullopt;
  return ParseLeagueSettings(platform::ReadFile(kLeagueCfg, kMaxSettingsBytes), kLeagueCfg);
}

std::string FormatLeagueSettings(const LeagueSettings& s) {
  std::string text =
      "# League play: this board's scores go to the league's hub through the mailer.\n"
      "# Keep this file readable by its owner alone: it holds the league's key.\n";
  text += "league = " + s.league + "\n";
  text += "address = " + AddressText(s.address) + "\n";
  text += "board = " + s.board + "\n";
  text += "hub = " + AddressText(s.hub) + "\n";
  text += "key = " + s.key + "\n";
  text += "outbound = " + s.outbound + "\n";
  text += "inbound = " + s.inbound + "\n";
  text += "flavour = " + std::string(FlavourName(s.flavour)) + "\n";
  // A board with no members gets no member line, which CheckWhole would refuse in any file but the
  // hub's.
  for (const MemberBoard& m : s.members) {
    text += "member = " + AddressText(m.address) + " " + m.board + "\n";
  }
  return text;
}

void WriteLeagueSettings(const LeagueSettings& settings) {
  // The file is made private before the key goes into it; its replacement
  // keeps the mode.
  const std::string path = platform::ResolvePath(kLeagueCfg);
  // Without O_TRUNC an existing file keeps its text until the replacement below. O_NOFOLLOW makes
  // the open fail when the last part of the path is a symbolic link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int err = errno;
    throw platform::FileError(platform::kPathFileAccessError, path, err, "Cannot create");
  }
  // The mode given to open counts only for a file it creates; one that was there already gets 0600
  // here.
  const int chmodded = ::fchmod(fd, 0600);
  // Saved before close, which may change errno; it is used only when fchmod failed.
  const int err = errno;
  ::close(fd);
  if (chmodded != 0)
    throw platform::FileError(platform::kPathFileAccessError, path, err, "Cannot set mode of");
  platform::ReplaceFile(kLeagueCfg, FormatLeagueSettings(settings));
}

bool LeagueSettingsReadableByOthers() {
  struct stat st {};
  // A file that is missing or cannot be examined counts as not readable by others. Otherwise mode
  // 0640 gives true and 0600 false.
  if (::stat(platform::ResolvePath(kLeagueCfg).c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

}  // namespace bourse::league
