// The standings page.
#include "game/standings_page.h"

#include <initializer_list>

#include "platform/cp437.h"
#include "platform/file_replacements.h"
#include "platform/text.h"

namespace bourse::game {
namespace {

// Light on dark like the bulletins, one column that fits a phone's width,
// the scores lined up on the right.
constexpr const char* kStyle =
    "html{-webkit-text-size-adjust:100%;text-size-adjust:100%}"
    "body{margin:0;background:#000;color:#ddd;"
    "font:1rem/1.4 \"DejaVu Sans Mono\",Menlo,Consolas,monospace}"
    "main{max-width:40rem;margin:0 auto;padding:1rem}"
    "h1{margin:0 0 .25rem;color:#fff;font-size:1.4rem}"
    "h2{margin:1.5rem 0 .25rem;color:#ff5;font-size:1.1rem}"
    "p{margin:.25rem 0}"
    ".written{color:#5f5}"
    "table{width:100%;border-collapse:collapse;margin-top:1rem}"
    "th,td{padding:.35rem .5rem;border-bottom:1px solid #333;text-align:left;"
    "overflow-wrap:anywhere}"
    "th{color:#ff5}"
    "td.rank,td.score,th.score{text-align:right;white-space:nowrap}"
    "tbody tr:first-child td{color:#f55}"
    "tbody td{color:#5ff}";

// Quotes are escaped along with the ampersand and the angle brackets, so the result can stand
// inside an attribute value as well as in running text.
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

// The list keeps whole dollars in 32 bits; going through Money gives them the same format as the
// high score's amount.
std::string Dollars(int32_t dollars) {
  return HtmlText(MoneyText(Money::FromDollars(dollars)));
}

// Each place is checked against the length first, so a short text gives false instead of a read
// past its end.
bool DigitsAt(std::string_view text, std::initializer_list<size_t> places) {
  for (size_t i : places) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// A date text (12-20-2026) as the machine form of a date (2026-12-20), or
// "" when the text is not one.
std::string IsoDate(std::string_view date) {
  // The length test comes first, so the fixed positions used below all exist. The check is of
  // form, not of the calendar: 02-31-2026 gives 2026-02-31.
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') return "";
  if (!DigitsAt(date, {0, 1, 3, 4, 6, 7, 8, 9})) return "";
  return std::string(date.substr(6, 4)) + "-" + std::string(date.substr(0, 2)) + "-" +
         std::string(date.substr(3, 2));
}

// Accepts the form 14:05:09 and, like IsoDate, tests digits and separators but not ranges.
bool IsTimeText(std::string_view time) {
  return time.size() == 8 && time[2] == ':' && time[5] == ':' && DigitsAt(time, {0, 1, 3, 4, 6, 7});
}

// For 12-20-2026 and 14:05:09 the reader sees 14:05, while the machine form keeps the seconds:
// 2026-12-20T14:05:09. A date or time of another form is still shown as text, but without a
// machine form.
std::string WrittenLine(std::string_view date, std::string_view time) {
  const std::string shown =
      "Last updated on " + HtmlText(date) + " at " + HtmlText(time.substr(0, 5));
  const std::string iso = IsoDate(date);
  if (iso.empty() || !IsTimeText(time)) return "<p class=\"written\">" + shown + "</p>\n";
  // Date and time enter the attribute without escaping, which works because the tests above leave
  // only digits, hyphens and colons in them.
  return "<p class=\"written\"><time datetime=\"" + iso + "T" + std::string(time) + "\">" + shown +
         "</time></p>\n";
}

// The rank is the position in the list, so the entries must arrive in order; nothing is sorted
// here. The style sheet gives the first row its own colour, so the leader has to come first.
std::string TopTenTable(const TopTenList& list) {
  std::string out =
      "<table>\n<thead><tr><th scope=\"col\" class=\"score\">#</th><th scope=\"col\">Name</th>"
      "<th scope=\"col\" class=\"score\">Score</th></tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const TopTenEntry& e = list.entries[i];
    out += "<tr><td class=\"rank\">" + std::to_string(i + 1) + "</td><td>" + HtmlText(e.name) +
           "</td><td class=\"score\">" + Dollars(e.score) + "</td></tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

}  // namespace

// Converts text byte by byte into what the page, declared as UTF-8, can hold: control bytes are
// dropped, ASCII is escaped and the upper half is converted. The input must be plain CP437 text.
// Passing a result through again would escape its ampersands a second time and spoil the converted
// characters.
std::string HtmlText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    if (platform::IsControlByte(c)) continue;
    // Where char is signed, byte 0x82 would be negative and pass the test below 128; the cast
    // makes it 130.
    const uint8_t byte = static_cast<uint8_t>(c);
    out += byte < 128 ? Escaped(c) : platform::Cp437ToUtf8(byte);
  }
  return out;
}

// Builds the complete page in memory with its style inside, so it needs no second file. The
// product name is escaped once, in the title, which then serves both the head and the heading.
std::string FormatStandingsPage(const Standings& s) {
  const std::string title = HtmlText(s.productName) + " Top Ten Scores";
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      title + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<main>\n<h1>" + title +
      "</h1>\n";
  out += WrittenLine(s.date, s.time);
  // Without a list the table is left out and the rest of the page still stands.
  if (s.list != nullptr) out += TopTenTable(*s.list);
  out += "<h2>All-time high score</h2>\n<p>" + HtmlText(s.high.name) + ", " +
         HtmlText(MoneyText(s.high.amount)) + ", on " + HtmlText(s.high.date) + "</p>\n";
  out += "<h2>Last week's best</h2>\n<p>" + HtmlText(s.weekly.name) + ", " +
         HtmlText(MoneyText(s.weekly.amount)) + "</p>\n";
  return out + "</main>\n</body>\n</html>\n";
}

// The final slash is kept so that a file name can be appended directly. Either kind of slash
// counts, whichever comes last, and a bare file name gives an empty folder.
std::string FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? "" : std::string(path.substr(0, slash + 1));
}

// Hands the page to the given set of replacements instead of writing it here, and returns the path
// and bytes so the calling code can use the same page again.
StandingsPageFile AddStandingsPage(platform::FileReplacements& files, const TopTenList& list,
                                   const HighScore& high, std::string_view productName,
                                   std::string_view date, std::string_view time) {
  const Standings standings{productName, &list, high, ReadWeeklyBest(), date, time};
  // The page goes beside the list's bulletin; a bulletin name without a folder leaves just
  // kStandingsPage, a relative path.
  StandingsPageFile page{FolderOf(list.bulletinName) + kStandingsPage,
                         FormatStandingsPage(standings)};
  files.Add(page.path, page.bytes, platform::Readers::Everyone);
  return page;
}

// An empty result means there is no place for a copy. That holds for an empty path and also for a
// bare file name, which AddStandingsPage would accept.
std::string StandingsPageCopy(std::string_view colourBulletinPath) {
  const std::string folder = FolderOf(colourBulletinPath);
  return folder.empty() ? "" : folder + kStandingsPage;
}

}  // namespace bourse::game
