// sysop.cfg, players.dat, bxhighs.dat and bxhweek.dat in their layouts: the
// parsers check every line and field the layout asks for and name the file,
// line and field of whatever is missing or is no number.
#include "game/data/data_files.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/files.h"
#include "platform/text.h"

namespace bourse::game {

namespace {

constexpr int kFirstStockLine = 8;

// The value of a field of nothing but a few decimal digits, which is what
// NumericValue would read from it; nullopt for any other text.
std::optional<double> PlainWholeNumber(std::string_view text) {
  constexpr size_t kMaxDigits = 9;
  if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return static_cast<double>(value);
}

// The lines of one file's content, handing out lines and fields and turning
// whatever does not fit the layout into a DataFileError.
class LayoutReader {
 public:
  // The lines are views into content, which must outlive the reader.
  LayoutReader(std::string_view content, std::string_view fileName)
      : lines_(SplitLineViews(content)), fileName_(fileName) {}

  size_t lineCount() const { return lines_.size(); }

  // Line n (from 1) read whole; a file cut short before it is an error.
  std::string_view Line(int n, std::string_view field) const {
    if (n < 1 || static_cast<size_t>(n) > lines_.size()) {
      throw DataFileError(platform::kInputPastEnd, fileName_, n, std::string(field),
                          "the line is missing");
    }
    return lines_[static_cast<size_t>(n) - 1];
  }

  std::string Text(RecordReader& r, int line, std::string_view field) const {
    if (r.AtEnd()) {
      throw DataFileError(platform::kInputPastEnd, fileName_, line, std::string(field),
                          "the field is missing");
    }
    return r.Text();
  }

  // The text of a number field, checked to be one whole number.
  std::string CheckedNumber(std::string text, int line, std::string_view field) const {
    if (!platform::IsNumber(text)) {
      throw DataFileError(platform::kTypeMismatch, fileName_, line, std::string(field),
                          "\"" + text + "\" is not a number");
    }
    return text;
  }

  // A count past what a count holds (1e39, 1e999) is an overflow at its field.
  Count CountField(RecordReader& r, int line, std::string_view field) const {
    std::string text = Text(r, line, field);
    if (auto whole = PlainWholeNumber(text)) return static_cast<Count>(*whole);  // read at once
    const std::string checked = CheckedNumber(std::move(text), line, field);
    const double value = platform::NumericValueOrInfinity(checked);
    if (!(std::fabs(value) <= std::numeric_limits<Count>::max())) {
      throw PastRange(checked, line, field, "a number");
    }
    return static_cast<Count>(value);
  }
  // A sum past what money holds is an overflow, reported at its field.
  Money MoneyField(RecordReader& r, int line, std::string_view field) const {
    std::string text = Text(r, line, field);
    if (auto whole = PlainWholeNumber(text)) {  // nine digits at most: always fits money
      return Money::FromDollars(static_cast<int64_t>(*whole));
    }
    const std::string checked = CheckedNumber(std::move(text), line, field);
    return AsMoney(checked, line, field, [&] { return Money::FromNumberText(checked); });
  }
  // A number that is written back as money: it must fit money's range.
  double MoneyNumber(RecordReader& r, int line, std::string_view field) const {
    const std::string text = CheckedNumber(Text(r, line, field), line, field);
    const double value = platform::NumericValueOrInfinity(text);
    AsMoney(text, line, field, [&] { return Money::FromDouble(value); });
    return value;
  }

  template <typename Convert>
  Money AsMoney(const std::string& text, int line, std::string_view field, Convert convert) const {
    try {
      return convert();
    } catch (const platform::Failure& e) {
      if (e.code() != platform::kOverflow) throw;
      throw PastRange(text, line, field, "money");
    }
  }

  DataFileError PastRange(const std::string& text, int line, std::string_view field,
                          std::string_view range) const {
    return DataFileError(platform::kOverflow, fileName_, line, std::string(field),
                         "\"" + text + "\" is past the range of " + std::string(range));
  }

  // The end of a record: a field past the last one the layout has (two
  // records typed on one line, a stray comma and text) would be lost when the
  // file is written back, so it is an error. A blank one after a trailing
  // comma is not.
  void End(RecordReader& r, int line, std::string_view lastField) const {
    if (r.AtEnd()) return;
    std::string extra = r.Text();
    if (extra.find_first_not_of(' ') == std::string::npos && r.AtEnd()) return;
    throw DataFileError(platform::kTypeMismatch, fileName_, line, "after " + std::string(lastField),
                        "\"" + extra + "\" is a field more than the record holds");
  }

  // A record line holding a single number.
  Count CountLine(int n, std::string_view field) const {
    RecordReader r(Line(n, field));
    Count value = CountField(r, n, field);
    End(r, n, field);
    return value;
  }
  Money MoneyLine(int n, std::string_view field) const {
    RecordReader r(Line(n, field));
    Money value = MoneyField(r, n, field);
    End(r, n, field);
    return value;
  }

 private:
  // The lines of text without their line ends (LF or CR LF), in one pass and
  // without copying them.
  static std::vector<std::string_view> SplitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    while (!text.empty()) {
      const size_t end = std::min(text.find('\n'), text.size());
      std::string_view line = text.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back(line);
      text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
  }

  std::vector<std::string_view> lines_;
  std::string fileName_;
};

// A text written alone on its line: a line break inside would move every
// later line, so CR and LF never reach the file.
std::string WholeLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out + "\r\n";
}

// The bytes a typical player line takes, to size the file's text once.
constexpr size_t kPlayerLineEstimate = 48;

// A count as NumberText writes it; a whole count of up to seven digits is
// written as the integer it is, without the general (slower) formatting.
void WholeCount(RecordWriter& line, Count value) {
  constexpr Count kSevenDigits = 1e7f;
  if (value > -kSevenDigits && value < kSevenDigits && value == std::trunc(value)) {
    line.Integer(static_cast<int64_t>(value));
  } else {
    line.Number(value);
  }
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

DataFileError::DataFileError(int code, std::string file, int line, std::string field,
                             std::string problem)
    : platform::Failure(
          code, file + " line " + std::to_string(line) + ", " + field + ": " + problem, 0, 0),
      file_(std::move(file)),
      lineNumber_(line),
      field_(std::move(field)) {}

GameConfig ParseSysopCfg(std::string_view content, std::string_view fileName) {
  const LayoutReader in(content, fileName);
  GameConfig cfg;
  cfg.colourBulletinPath = in.Line(1, "colourBulletinPath");
  cfg.monoBulletinPath = in.Line(2, "monoBulletinPath");
  cfg.daysPerPlay = in.CountLine(3, "daysPerPlay");
  cfg.timesPerDay = in.CountLine(4, "timesPerDay");
  cfg.startingMoney = in.MoneyLine(5, "startingMoney");
  cfg.ansiCheck = in.Line(6, "ansiCheck");
  cfg.statusLines = in.Line(7, "statusLines");
  for (int i = 0; i < kStockCount; ++i) {
    const int n = kFirstStockLine + i;
    const std::string which = "stock " + std::to_string(i + 1) + " ";
    RecordReader r(in.Line(n, which + "name"));
    StockDefinition& s = cfg.stocks[static_cast<size_t>(i)];
    s.name = FixedText(in.Text(r, n, which + "name"), kStockNameLength);
    s.abbrev = FixedText(in.Text(r, n, which + "abbrev"), kAbbrevLength);
    s.price = in.MoneyNumber(r, n, which + "price");
    in.End(r, n, which + "price");
  }
  return cfg;
}

std::string FormatSysopCfg(const GameConfig& cfg) {
  std::string out;
  out += WholeLine(cfg.colourBulletinPath);
  out += WholeLine(cfg.monoBulletinPath);
  out += RecordWriter().Number(cfg.daysPerPlay).Line();
  out += RecordWriter().Number(cfg.timesPerDay).Line();
  out += RecordWriter().Number(cfg.startingMoney).Line();
  out += WholeLine(cfg.ansiCheck);
  out += WholeLine(cfg.statusLines);
  for (const StockDefinition& s : cfg.stocks) {
    out += RecordWriter()
               .Text(FixedText(s.name, kStockNameLength))
               .Text(FixedText(s.abbrev, kAbbrevLength))
               .Number(Money::FromDouble(s.price))
               .Line();
  }
  return out;
}

GameConfig ReadSysopCfg(std::string_view path) {
  return ParseSysopCfg(platform::ReadFile(path), path);
}

void WriteSysopCfg(const GameConfig& cfg, std::string_view path) {
  platform::ReplaceFile(path, FormatSysopCfg(cfg));
}

std::vector<PlayerRecord> ParsePlayers(std::string_view content, std::string_view fileName) {
  const LayoutReader in(content, fileName);
  std::vector<PlayerRecord> players;
  players.reserve(in.lineCount() + 1);  // and room for a caller who enrols, without a copy
  for (size_t i = 0; i < in.lineCount(); ++i) {
    const int n = static_cast<int>(i) + 1;
    const std::string_view line = in.Line(n, "name");
    if (IsBlank(line)) continue;
    RecordReader r(line);
    PlayerRecord p;
    p.name = in.Text(r, n, "name");
    p.lastDate = in.Text(r, n, "lastDate");
    p.cash = in.MoneyField(r, n, "cash");
    p.playsOnDate = in.CountField(r, n, "playsOnDate");
    in.End(r, n, "playsOnDate");
    players.push_back(std::move(p));
  }
  return players;
}

std::string FormatPlayers(const std::vector<PlayerRecord>& players) {
  std::string out;
  out.reserve(players.size() * kPlayerLineEstimate);
  for (const PlayerRecord& p : players) {
    RecordWriter line;
    line.Text(p.name).Text(p.lastDate).Number(p.cash);
    WholeCount(line, p.playsOnDate);
    out += line.Line();
  }
  return out;
}

std::vector<PlayerRecord> ReadPlayers(std::string_view path) {
  return ParsePlayers(platform::ReadFile(path), path);
}

void WritePlayers(const std::vector<PlayerRecord>& players, std::string_view path) {
  platform::ReplaceFile(path, FormatPlayers(players));
}

PlayerRecord PlaceholderPlayer(const std::string& today) {
  PlayerRecord p;
  p.name = "Nobody";
  p.lastDate = today;
  return p;
}

HighScore ParseHighScore(std::string_view content, std::string_view fileName) {
  const LayoutReader in(content, fileName);
  RecordReader r(in.Line(1, "name"));
  HighScore h;
  h.name = in.Text(r, 1, "name");
  h.amount = in.MoneyField(r, 1, "amount");
  h.date = in.Text(r, 1, "date");
  in.End(r, 1, "date");
  return h;
}

std::string FormatHighScore(const HighScore& h) {
  return RecordWriter().Text(h.name).Number(h.amount).Text(h.date).Line();
}

HighScore ReadHighScore(std::string_view path) {
  return ParseHighScore(platform::ReadFile(path), path);
}

void WriteHighScore(const HighScore& h, std::string_view path) {
  platform::ReplaceFile(path, FormatHighScore(h));
}

WeeklyBest ParseWeeklyBest(std::string_view content, std::string_view fileName) {
  const LayoutReader in(content, fileName);
  RecordReader r(in.Line(1, "name"));
  WeeklyBest w;
  w.name = in.Text(r, 1, "name");
  w.amount = in.MoneyField(r, 1, "amount");
  in.End(r, 1, "amount");
  return w;
}

std::string FormatWeeklyBest(const WeeklyBest& w) {
  return RecordWriter().Text(w.name).Number(w.amount).Line();
}

WeeklyBest ReadWeeklyBest(std::string_view path) {
  return ParseWeeklyBest(platform::ReadFile(path), path);
}

void WriteWeeklyBest(const WeeklyBest& w, std::string_view path) {
  platform::ReplaceFile(path, FormatWeeklyBest(w));
}

std::string StorableName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '"') c = '\'';
  }
  return out;
}

}  // namespace bourse::game
