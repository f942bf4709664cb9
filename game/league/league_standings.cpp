// Merging packets into the league's standings and league.dat's layout.
#include "game/league/league_standings.h"

#include <algorithm>
#include <charconv>

#include "game/data/data_files.h"
#include "platform/failure.h"
#include "platform/folders.h"
#include "platform/input_file.h"
#include "platform/line_reader.h"

namespace bourse::league {
namespace {

// Keeps the newest packet of each board and week, and turns that store into league.dat's text and
// into a ranked table. Merge is the one way into the store: ParseStandings first gathers the lines
// in a map of its own, then passes each board through Merge as if it had come in a packet.
// FormatStandings writes the line layout that ParseStandings reads. LeagueTable gathers one week's
// entries from all boards, sorts them and gives out the ranks.
constexpr std::string_view kVersionLine = "BOURSE-LEAGUE-STANDINGS 1";
// Ten lines for each of a few hundred boards in three weeks.
constexpr size_t kMaxStandingsBytes = size_t{1} << 20;

[[noreturn]] void Damaged(int line, const std::string& problem) {
  throw game::DataFileError(platform::kTypeMismatch, kLeagueDat, line, "", problem);
}

// Splits off the first blank-ended word of text.
std::string_view Word(std::string_view& text) {
  // When no blank is left the whole text is the word and text becomes empty. A line that is too
  // short thus gives empty words, which NumberOf and ParseDate refuse.
  const size_t blank = text.find(' ');
  std::string_view word = text.substr(0, blank);
  text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  return word;
}

// The whole text must be the number: "12x", an empty text and a value too large for Number all
// fail.
template <typename Number>
bool NumberOf(std::string_view text, Number& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

MergeResult LeagueStandings::Merge(const ScorePacket& p, LeagueDate currentWeek) {
  // Both week checks come before the map is touched, so a refused week leaves no empty entry
  // behind.
  if (p.week < PreviousWeek(currentWeek)) return MergeResult::TooOld;
  if (p.week > NextWeek(currentWeek)) return MergeResult::TooNew;
  const auto [it, fresh] = boards_.try_emplace({p.week, p.from});
  BoardWeek& known = it->second;
  // With sequence 7 held, a packet numbered 7 or 5 stops here and 8 goes on.
  if (p.sequence <= known.sequence) return MergeResult::NotNewer;
  known.sequence = p.sequence;
  // A fresh entry holds only defaults, so it is kept out of this comparison and its packet counts
  // as Taken.
  if (!fresh && known.board == p.board && known.entries == p.entries) return MergeResult::Renewed;
  known.board = p.board;
  known.entries = p.entries;
  return MergeResult::Taken;
}

void LeagueStandings::DropOldWeeks(LeagueDate currentWeek) {
  // The key's first part is the week. With a current week of 2026-06-15, 2026-06-08 stays and
  // 2026-06-01 goes; later weeks are not touched.
  std::erase_if(boards_,
                [&](const auto& item) { return item.first.first < PreviousWeek(currentWeek); });
}

// The pointer stays good while Merge adds other boards, as map nodes do not move, but not once
// DropOldWeeks erases the entry.
const BoardWeek* LeagueStandings::Find(LeagueDate week, const FtnAddress& board) const {
  auto it = boards_.find({week, board});
  return it == boards_.end() ? nullptr : &it->second;
}

std::string FormatStandings(const LeagueStandings& s) {
  std::string text(kVersionLine);
  text += "\nsent " + std::to_string(s.lastSent()) + "\n";
  for (const auto& [key, week] : s.boards()) {
    // Names go last on their lines because they may hold blanks; the reader takes whatever follows
    // the fixed words as the name.
    text += "board " + AddressText(key.second) + " " + DateText(key.first) + " " +
            std::to_string(week.sequence) + " " + week.board + "\n";
    for (const LeagueEntry& e : week.entries) {
      text += "score " + std::to_string(e.score) + " " + DateText(e.date) + " " + e.name + "\n";
    }
  }
  return text;
}

LeagueStandings ParseStandings(std::string_view text) {
  LeagueStandings s;
  const std::vector<std::string> lines = platform::SplitLines(text);
  if (lines.empty() || lines[0] != kVersionLine) Damaged(1, "not a league standings file");
  // Points at the board the score lines belong to. It stays valid while further boards are added
  // to the map.
  BoardWeek* current = nullptr;
  std::map<LeagueStandings::Key, BoardWeek> boards;
  for (size_t i = 1; i < lines.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    std::string_view rest = lines[i];
    const std::string_view kind = Word(rest);
    if (kind == "sent") {
      uint64_t sent = 0;
      if (!NumberOf(rest, sent)) Damaged(number, "the sequence is no number");
      s.set_lastSent(sent);
    } else if (kind == "board") {
      std::optional<FtnAddress> address = ParseFtnAddress(Word(rest));
      std::optional<LeagueDate> week = ParseDate(Word(rest));
      BoardWeek bw;
      // The order of these tests matters: reading the sequence takes its word off rest, and only
      // then is rest the name alone.
      if (!address || !week || !NumberOf(Word(rest), bw.sequence) || !IsPacketName(rest)) {
        Damaged(number, "a board line is written board ADDRESS WEEK SEQUENCE NAME");
      }
      bw.board = rest;
      // A second line for the same week and board replaces the first together with its scores.
      current = &boards[{*week, *address}];
      *current = std::move(bw);
    } else if (kind == "score" && current != nullptr) {
      LeagueEntry e;
      // Read in a statement of its own so that the score's word is gone before the date's is
      // taken.
      const bool scored = NumberOf(Word(rest), e.score);
      std::optional<LeagueDate> date = ParseDate(Word(rest));
      if (!scored || !date || !IsPacketName(rest)) {
        Damaged(number, "a score line is written score DOLLARS DATE NAME");
      }
      e.date = *date;
      e.name = rest;
      current->entries.push_back(std::move(e));
    } else {
      // A score line before any board line ends here too, having no board to go to.
      Damaged(number, "unknown line");
    }
  }
  for (auto& [key, week] : boards) {
    ScorePacket p;
    p.week = key.first;
    p.from = key.second;
    p.sequence = week.sequence;
    p.board = std::move(week.board);
    p.entries = std::move(week.entries);
    // The packet's own week is passed as the current one, so no week is too old or too new here;
    // dropping old weeks is left to DropOldWeeks.
    s.Merge(p, p.week);
  }
  return s;
}

LeagueStandings LoadStandings() {
  if (platform::KindOfEntry(kLeagueDat) == platform::EntryKind::Missing) return {};
  return ParseStandings(platform::ReadFile(kLeagueDat, kMaxStandingsBytes));
}

std::vector<LeaguePlace> LeagueTable(const LeagueStandings& s, LeagueDate week) {
  std::vector<LeaguePlace> table;
  for (const auto& [key, bw] : s.boards()) {
    if (key.first != week) continue;
    for (const LeagueEntry& e : bw.entries) {
      table.push_back({0, e.name, bw.board, key.second, e.score, e.date});
    }
  }
  // A stable sort leaves players of one board with equal score and date in their packet's order.
  std::stable_sort(table.begin(), table.end(), [](const LeaguePlace& a, const LeaguePlace& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.date != b.date) return a.date < b.date;
    return a.address < b.address;
  });
  for (size_t i = 0; i < table.size(); ++i) {
    // Scores of 900, 700, 700 and 500 get the ranks 1, 2, 2 and 4: a tie copies the rank above,
    // and the next lower score takes its own position.
    table[i].rank = (i > 0 && table[i].score == table[i - 1].score) ? table[i - 1].rank
                                                                    : static_cast<int>(i + 1);
  }
  return table;
}

}  // namespace bourse::league
