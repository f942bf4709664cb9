// The standings page.
#include "game/data/standings_page.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>

#include "game/data/name_case.h"
#include "game/data/settings_file.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace bourse::game {
namespace {

// The reader's colours, light unless the reader's system prefers dark; one
// column that fits a phone's width, the scores lined up on the right.
constexpr const char* kStyle =
    ":root{color-scheme:light dark;--bg:#fbfbf8;--fg:#1b1b1b;--muted:#5a5a5a;--head:#7a4f00;"
    "--line:#d8d8d0;--bar:#1f6f9f;--first:#b3261e;--link:#0b57a4}"
    "@media (prefers-color-scheme:dark){:root{--bg:#000;--fg:#ddd;--muted:#aaa;--head:#ff5;"
    "--line:#333;--bar:#5ff;--first:#f55;--link:#8cf}}"
    "html{-webkit-text-size-adjust:100%;text-size-adjust:100%}"
    "body{margin:0;background:var(--bg);color:var(--fg);"
    "font:1rem/1.4 \"DejaVu Sans Mono\",Menlo,Consolas,monospace}"
    "main{max-width:40rem;margin:0 auto;padding:1rem}"
    "h1{margin:0 0 .25rem;font-size:1.4rem}"
    "h2{margin:1.5rem 0 .25rem;color:var(--head);font-size:1.1rem}"
    "p{margin:.25rem 0}"
    ".muted{color:var(--muted)}"
    "a{color:var(--link)}"
    "table{width:100%;border-collapse:collapse;margin-top:.75rem}"
    "th,td{padding:.35rem .5rem;border-bottom:1px solid var(--line);text-align:left;"
    "overflow-wrap:anywhere}"
    "th{color:var(--head)}"
    "td.rank,td.score,th.score,td.date{text-align:right;white-space:nowrap}"
    "tbody tr:first-child td.name{color:var(--first)}"
    "@media (max-width:30rem){table{font-size:.875rem}th,td{padding:.35rem .25rem}"
    "td.date{font-size:.8rem}}"
    "svg.scores{display:block;width:100%;max-width:24rem;height:auto;margin-top:1rem}"
    "svg.scores text{fill:var(--fg);font:13px \"DejaVu Sans Mono\",Menlo,Consolas,monospace}"
    "svg.scores rect{fill:var(--bar)}"
    "svg.scores rect.first{fill:var(--first)}";

// Both kinds of quote are escaped, so the text can stand inside an attribute value as well as
// between tags.
std::string Escaped(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return std::string(1, c);
  }
}

// Whole dollars as the page shows them: "$1,234", "-$5", "$0".
std::string Dollars(Money amount) {
  // MoneyText leaves a bare $ for an amount that rounds to 0, and the page adds the digit.
  const std::string text = MoneyText(amount);
  return HtmlText(text == "$" ? "$0" : text);
}

// Each place is checked against the length first, so a short text gives false instead of a read
// past its end.
bool DigitsAt(std::string_view text, std::initializer_list<size_t> places) {
  for (size_t i : places) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Nothing is checked here: both characters must already be known digits, which DateOf makes sure
// of with DigitsAt.
int TwoDigits(std::string_view text, size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// The calendar date of a date text (12-20-2026); none when the text is not one.
std::optional<platform::CalendarDate> DateOf(std::string_view date) {
  // The length is tested first, as the hyphens at 2 and 5 are read only when the text has ten
  // characters.
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') return std::nullopt;
  if (!DigitsAt(date, {0, 1, 3, 4, 6, 7, 8, 9})) return std::nullopt;
  // The text runs month, day, year and the struct takes year, month, day: 12-20-2026 gives 20 *
  // 100 + 26, 12 and 20.
  const platform::CalendarDate d{TwoDigits(date, 6) * 100 + TwoDigits(date, 8), TwoDigits(date, 0),
                                 TwoDigits(date, 3)};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  return d;
}

std::string IsoText(const platform::CalendarDate& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// A stored date text shown in ISO form inside a <time>; one that is no date
// text shown as it is.
std::string DateMarkup(std::string_view date) {
  const std::optional<platform::CalendarDate> d = DateOf(date);
  if (!d) return HtmlText(date);
  const std::string iso = IsoText(*d);
  return "<time datetime=\"" + iso + "\">" + iso + "</time>";
}

// This checks the shape hh:mm:ss, so that WrittenLine can put the text into a datetime attribute
// and cut it after the minutes.
bool IsTimeText(std::string_view time) {
  return time.size() == 8 && time[2] == ':' && time[5] == ':' && DigitsAt(time, {0, 1, 3, 4, 6, 7});
}

// +01:00, -05:30, +00:00.
std::string ZoneText(int offsetMinutes) {
  // The sign is taken off before dividing so that hours and minutes both come out positive: -330
  // gives 5 and 30, written -05:30. The remainder by 100 below keeps the hours to two digits.
  const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60 % 100,
                magnitude % 60);
  return buf;
}

std::string WrittenLine(const PageHeading& h) {
  const std::optional<platform::CalendarDate> d = DateOf(h.date);
  // Without a proper date and time there can be no valid datetime attribute, so the texts are
  // shown as they stand, escaped.
  if (!d || !IsTimeText(h.time)) {
    return "<p class=\"muted\">Last updated " + HtmlText(h.date) + " " +
           HtmlText(h.time.substr(0, 5)) + "</p>\n";
  }
  const std::string zone = ZoneText(h.utcOffsetMinutes);
  // The time goes in unescaped because IsTimeText has found only digits and colons in it. The
  // attribute has the seconds, the visible text stops at the minutes.
  return "<p class=\"muted\">Last updated <time datetime=\"" + IsoText(*d) + "T" + h.time + zone +
         "\">" + IsoText(*d) + " " + h.time.substr(0, 5) + " UTC" + zone + "</time></p>\n";
}

// A place of the list or a record that nobody holds: the names a fresh list,
// the weekly reset and a new game directory put there.
bool IsNobody(std::string_view name) {
  const std::string key = platform::Capitals(platform::Trim(name));
  return key.empty() || key == "NO NAME" || key == "NOBODY";
}

// Both conditions are needed: a player who really is called Nobody stays on the page once the
// score is other than 0.
bool IsEmptyPlace(const TopTenEntry& e) {
  return e.score == 0 && IsNobody(e.name);
}

// A name as the list has it: the list's own text for a name on it
// (SameName), otherwise the case the list gives a newcomer.
std::string ListedName(std::string_view name, const TopTenList* list) {
  // The list is searched with the storable form, so a name with a double quote still finds its
  // entry written with an apostrophe.
  const std::string key = StorableName(name);
  if (list != nullptr) {
    for (const TopTenEntry& e : list->entries) {
      if (!IsEmptyPlace(e) && SameName(e.name, key)) return e.name;
    }
  }
  std::string shown = StorableName(name);
  NameCase(shown);
  return shown;
}

// The entry is borrowed from the list in the standings, so that list must outlive the places.
struct Place {
  size_t rank;  // 1 to 10
  const TopTenEntry* entry;
  std::string_view date;
};

std::vector<Place> PlacesOf(const Standings& s) {
  std::vector<Place> places;
  if (s.list == nullptr) return places;
  for (size_t i = 0; i < s.list->entries.size(); ++i) {
    if (!IsEmptyPlace(s.list->entries[i])) {
      // The rank counts the places kept, not the position in the list: if the first entry is
      // empty, the second gets rank 1. The date is still taken by the entry's own index.
      places.push_back({places.size() + 1, &s.list->entries[i], s.dates[i]});
    }
  }
  return places;
}

// The week of a date: from its Monday (the day of the weekly reset) to the next.
std::string WeekLine(std::string_view today) {
  const std::optional<platform::CalendarDate> d = DateOf(today);
  if (!d) return "";
  // Adding 6 turns a week counted from Sunday as 0 into days since Monday: Monday 1 gives 0 and
  // Sunday 0 gives 6. So 12-20-2026, a Sunday, belongs to the week from 2026-12-14 to 2026-12-21.
  const int sinceMonday = (platform::DayOfWeek(d->year, d->month, d->day) + 6) % 7;
  const platform::CalendarDate monday = platform::DaysLater(*d, -sinceMonday);
  const platform::CalendarDate next = platform::DaysLater(monday, 7);
  auto day = [](const platform::CalendarDate& c) {
    const std::string iso = IsoText(c);
    return "Monday <time datetime=\"" + iso + "\">" + iso + "</time>";
  };
  return "<p class=\"muted\">The week from " + day(monday) + " to the reset on " + day(next) +
         "</p>\n";
}

std::string TopTenTable(const std::vector<Place>& places) {
  if (places.empty()) return "<p>Nobody yet: no play has ended this week.</p>\n";
  std::string out =
      "<table>\n<thead><tr><th scope=\"col\" class=\"score\">#</th><th scope=\"col\">Name</th>"
      "<th scope=\"col\" class=\"score\">Score</th><th scope=\"col\" class=\"score\">Date</th>"
      "</tr></thead>\n<tbody>\n";
  for (const Place& p : places) {
    // The name is escaped by HtmlText, and the score and date are already markup when they come
    // back from Dollars and DateMarkup. An entry without a date shows a hyphen.
    out += "<tr><td class=\"rank\">" + std::to_string(p.rank) + "</td><td class=\"name\">" +
           HtmlText(p.entry->name) + "</td><td class=\"score\">" +
           Dollars(Money::FromDollars(p.entry->score)) + "</td><td class=\"date\">" +
           (p.date.empty() ? std::string("-") : DateMarkup(p.date)) + "</td></tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

// The scores as bars, the best in the colour of the first place: a rank on
// the left, a bar as long as the score's share of the best, the score on the
// right. A score of 0 or less has no bar.
std::string ScoreChart(const std::vector<Place>& places) {
  if (places.empty()) return "";
  constexpr int kWidth = 320, kRow = 24, kBarLeft = 26, kBarRoom = 200, kBar = 16;
  // Starting from 0 means a list with no score above 0 keeps best at 0; the test on best below
  // then draws no bars and avoids dividing by zero.
  int32_t best = 0;
  for (const Place& p : places) best = std::max(best, p.entry->score);
  // Ten places give 10 * 24 + 4 = 244 units; the extra 4 is the space above the first bar.
  const int height = static_cast<int>(places.size()) * kRow + 4;
  const std::string size = std::to_string(kWidth) + " " + std::to_string(height);
  std::string out = "<svg class=\"scores\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                    size + "\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
                    std::to_string(height) +
                    "\" role=\"img\" aria-label=\"The top ten's scores\">\n";
  for (const Place& p : places) {
    const int top = static_cast<int>(p.rank - 1) * kRow + 4;
    // A score of 250 against a best of 1000 gives a quarter of the 200 units, 50. The division is
    // done in double, as integers would cut the share to 0, and the lower bound of 1 keeps a very
    // small score visible.
    const int bar =
        best > 0 && p.entry->score > 0
            ? std::max(1, static_cast<int>(static_cast<double>(p.entry->score) / best * kBarRoom))
            : 0;
    const std::string baseline = std::to_string(top + kBar - 3);
    // The name appears in the chart only as this title, since the drawn text shows just the rank
    // and the score.
    out += "<g><title>" + HtmlText(p.entry->name) + "</title>";
    out += "<text x=\"" + std::to_string(kBarLeft - 6) + "\" y=\"" + baseline +
           "\" text-anchor=\"end\">" + std::to_string(p.rank) + "</text>";
    if (bar > 0) {
      out += std::string("<rect") + (p.rank == 1 ? " class=\"first\"" : "") + " x=\"" +
             std::to_string(kBarLeft) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
             std::to_string(bar) + "\" height=\"" + std::to_string(kBar) + "\"/>";
    }
    out += "<text x=\"" + std::to_string(kWidth - 2) + "\" y=\"" + baseline +
           "\" text-anchor=\"end\">" + Dollars(Money::FromDollars(p.entry->score)) +
           "</text></g>\n";
  }
  return out + "</svg>\n";
}

// Both parts go in as finished markup, so the caller must have escaped any name in them.
std::string RecordLine(std::string_view title, const std::string& who) {
  return "<p>" + std::string(title) + ": " + who + "</p>\n";
}

std::string HighScoreText(const HighScore& high, const TopTenList* list) {
  // An amount other than zero is shown even under a placeholder name, and a real name is shown
  // even with zero.
  if (IsNobody(high.name) && high.amount == Money()) return "nobody yet";
  return HtmlText(ListedName(high.name, list)) + ", " + Dollars(high.amount) + ", on " +
         DateMarkup(high.date);
}

std::string WeeklyBestText(const WeeklyBest& weekly, const TopTenList* list) {
  if (IsNobody(weekly.name) && weekly.amount == Money()) return "nobody yet";
  return HtmlText(ListedName(weekly.name, list)) + ", " + Dollars(weekly.amount);
}

// A host name of letters, digits, dots and hyphens, or an address in brackets.
bool IsHost(std::string_view host) {
  if (host.empty()) return false;
  // An address in brackets is checked only for its characters and for not being empty. Colons are
  // allowed here and not in a plain host name, where a colon introduces the port.
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    return host.substr(1, host.size() - 2).find_first_not_of("0123456789abcdefABCDEF:.") ==
           std::string_view::npos;
  }
  if (host.front() == '.' || host.front() == '-' || host.back() == '-') return false;
  return host.find_first_not_of(
             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
         std::string_view::npos;
}

bool IsPort(std::string_view port) {
  // The limit of five digits is tested before stoi, so the conversion cannot overflow; 99999 still
  // gets that far and fails the range.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != port.npos) {
    return false;
  }
  const int n = std::stoi(std::string(port));
  return n >= 1 && n <= 65535;
}

}  // namespace

// The input is code page 437 and the result is UTF-8 markup, so a text must pass through just
// once: a second pass would escape the ampersands again and misread the UTF-8 bytes. Control bytes
// are dropped.
std::string HtmlText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    if (platform::IsControlByte(c)) continue;
    const uint8_t byte = static_cast<uint8_t>(c);
    out += byte < 128 ? Escaped(c) : platform::Cp437ToUtf8(byte);
  }
  return out;
}

// The bodies are finished markup, put together from helpers that escape the names and dates. A
// null list is accepted: the week then says that nobody is on it, and the records show their names
// in NameCase form.
std::vector<PageSection> StandingsSections(const Standings& s, std::string_view today) {
  const std::vector<Place> places = PlacesOf(s);
  return {
      {"week", "This week's top ten", WeekLine(today) + TopTenTable(places) + ScoreChart(places)},
      {"records", "Records",
       RecordLine("All-time high score", HighScoreText(s.high, s.list)) +
           RecordLine("Last week's best", WeeklyBestText(s.weekly, s.list))},
  };
}

std::string FormatStandingsPage(const PageHeading& h, std::span<const PageSection> sections) {
  std::string title = HtmlText(h.productName) + " Top Ten Scores";
  if (!h.boardName.empty()) title += " at " + HtmlText(h.boardName);
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<title>" +
      title + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<main>\n<header>\n<h1>" +
      title + "</h1>\n";
  // The address is checked again here, whatever the caller did, so only the schemes IsConnectUrl
  // accepts can become a link. A refused one is left out of the page without an error.
  if (!h.connectUrl.empty() && IsConnectUrl(h.connectUrl)) {
    const std::string url = HtmlText(h.connectUrl);
    out += "<p>Call the board: <a href=\"" + url + "\">" + url + "</a></p>\n";
  }
  out += WrittenLine(h) + "</header>\n";
  // The id is escaped, but heading and body are copied as they are, so whoever builds a section
  // must escape its text first.
  for (const PageSection& section : sections) {
    out += "<section id=\"" + HtmlText(section.id) + "\">\n<h2>" + section.heading + "</h2>\n" +
           section.body + "</section>\n";
  }
  return out + "</main>\n</body>\n</html>\n";
}

bool IsConnectUrl(std::string_view url, std::string* why) {
  // A reason is stored only on refusal and only when the caller passed a place for it; on success
  // *why keeps its old value.
  auto no = [&](const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  if (url.size() > 200) return no("longer than 200 characters");
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos) return no("no scheme:// at its start");
  const std::string scheme = platform::Capitals(url.substr(0, colon));
  constexpr const char* kSchemes[] = {"TELNET", "SSH", "RLOGIN", "HTTP", "HTTPS"};
  if (std::find(std::begin(kSchemes), std::end(kSchemes), scheme) == std::end(kSchemes)) {
    return no("not a telnet, ssh, rlogin, http or https URL");
  }
  std::string_view rest = url.substr(colon + 3);
  // The first slash after :// ends the authority. Without one, substr takes all the rest and the
  // path test is skipped.
  const size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (slash != std::string_view::npos &&
      rest.substr(slash).find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/%") !=
          std::string_view::npos) {
    return no("its path holds a character other than letters, digits and - . _ ~ / %");
  }
  // The split is at the last @, so an earlier one falls into the user name and is refused there.
  // So is a colon, which means that user:password@ does not pass.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view user = authority.substr(0, at);
    if (user.empty() || user.find_first_not_of(
                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._") !=
                            std::string_view::npos) {
      return no("its user name holds a character other than letters, digits and - . _");
    }
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  // Colons inside brackets belong to the address. In [::1] a bracket follows the last colon, so
  // there is no port; in [::1]:23 none follows it, and 23 is the port.
  const size_t portColon = authority.rfind(':');
  if (portColon != std::string_view::npos &&
      authority.find(']', portColon) == std::string_view::npos) {
    if (!IsPort(authority.substr(portColon + 1)))
      return no("its port is no number from 1 to 65535");
    host = authority.substr(0, portColon);
  }
  if (!IsHost(host)) return no("no host name or address after ://");
  return true;
}

// Problems found while reading the file come before those found here, and none of them stops the
// rest. When a key is repeated, the last board counts, and so does the last connect line that
// passes the check.
PageSettings ReadPageSettings(std::string_view path) {
  const SettingsRead read = ReadSettings(path);
  PageSettings page;
  page.problems = read.problems;
  for (const Setting& s : read.settings) {
    const std::string where = std::string(path) + " line " + std::to_string(s.line) + ": ";
    if (s.key == "board") {
      page.board = s.value;
    } else if (s.key == "connect") {
      std::string why;
      if (IsConnectUrl(s.value, &why)) {
        page.connect = s.value;
      } else {
        page.problems.push_back(where + "the connect line is left out: " + why);
      }
    } else {
      page.problems.push_back(where + "no setting is called " + s.key);
    }
  }
  return page;
}

// The slash stays on the folder so that a file name can be added directly. Both kinds are
// recognised: C:\BBS\TOP.ANS gives C:\BBS\, and a bare file name gives an empty text.
std::string FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? "" : std::string(path.substr(0, slash + 1));
}

// The list must not be null here, although StandingsSections allows it, because its bulletinName
// decides the folder. The page joins the caller's set of replacements, so it takes its place when
// that set commits.
StandingsPageFile AddStandingsPage(platform::FileReplacements& files, const Standings& standings,
                                   const PageHeading& heading,
                                   const std::vector<PageSection>& more) {
  std::vector<PageSection> sections = StandingsSections(standings, heading.date);
  // The extra sections come after the week and the records, in the order given, and are copied in
  // as finished markup.
  sections.insert(sections.end(), more.begin(), more.end());
  StandingsPageFile page{FolderOf(standings.list->bulletinName) + kStandingsPage,
                         FormatStandingsPage(heading, sections)};
  files.Add(page.path, page.bytes, platform::Readers::Everyone);
  return page;
}

// A path without a folder gives an empty text, not the bare page name that AddStandingsPage would
// use, so the caller must treat empty as no place for a copy.
std::string StandingsPageCopy(std::string_view colourBulletinPath) {
  const std::string folder = FolderOf(colourBulletinPath);
  return folder.empty() ? "" : folder + kStandingsPage;
}

}  // namespace bourse::game
