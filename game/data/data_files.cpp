// sysop.cfg, players.dat, bxhighs.dat and bxhweek.dat in their layouts: the
// parsers check every line and field the layout asks for and name the file,
// line and field of whatever is missing or is no number.
#include "game/data/data_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/file_replacements.h"
#include "platform/input_file.h"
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

// The fields of one file's record lines, read by the file's layout: whatever
// does not fit it is a DataFileError naming the file, line and field. The
// file's name must outlive the reader.
class FieldReader {
 public:
  explicit FieldReader(std::string_view fileName) : fileName_(fileName) {}

  std::string_view Text(RecordReader& r, int line, std::string_view field) const {
    if (r.AtEnd()) {
      throw DataFileError(platform::kInputPastEnd, fileName(), line, std::string(field),
                          "the field is missing");
    }
    return r.TextView();
  }

  // The text of a number field, checked to be one whole number.
  std::string_view CheckedNumber(std::string_view text, int line, std::string_view field) const {
    if (!platform::IsNumber(text)) {
      throw DataFileError(platform::kTypeMismatch, fileName(), line, std::string(field),
                          "\"" + std::string(text) + "\" is not a number");
    }
    return text;
  }

  // A count past what a count holds (1e39, 1e999) is an overflow at its
  // field; one below zero (plays, days) is a damaged field like a word.
  Count CountField(RecordReader& r, int line, std::string_view field) const {
    const std::string_view text = Text(r, line, field);
    if (auto whole = PlainWholeNumber(text)) return static_cast<Count>(*whole);  // read at once
    const std::string_view checked = CheckedNumber(text, line, field);
    const double value = platform::NumericValueOrInfinity(checked);
    if (!(std::fabs(value) <= std::numeric_limits<Count>::max())) {
      throw PastRange(checked, line, field, "a number");
    }
    if (value < 0) {
      throw DataFileError(platform::kTypeMismatch, fileName(), line, std::string(field),
                          "\"" + std::string(checked) + "\" is below 0, which no count is");
    }
    return static_cast<Count>(value);
  }
  // A sum past what money holds is an overflow, reported at its field.
  Money MoneyField(RecordReader& r, int line, std::string_view field) const {
    const std::string_view text = Text(r, line, field);
    if (auto whole = PlainWholeNumber(text)) {  // nine digits at most: always fits money
      return Money::FromDollars(static_cast<int64_t>(*whole));
    }
    const std::string_view checked = CheckedNumber(text, line, field);
    return AsMoney(checked, line, field, [&] { return Money::FromNumberText(checked); });
  }
  // A number that is written back as money: it must fit money's range.
  double MoneyNumber(RecordReader& r, int line, std::string_view field) const {
    const std::string_view text = CheckedNumber(Text(r, line, field), line, field);
    const double value = platform::NumericValueOrInfinity(text);
    AsMoney(text, line, field, [&] { return Money::FromDouble(value); });
    return value;
  }

  template <typename Convert>
  Money AsMoney(std::string_view text, int line, std::string_view field, Convert convert) const {
    try {
      return convert();
    } catch (const platform::Failure& e) {
      if (e.code() != platform::kOverflow) throw;
      throw PastRange(text, line, field, "money");
    }
  }

  DataFileError PastRange(std::string_view text, int line, std::string_view field,
                          std::string_view range) const {
    return DataFileError(
        platform::kOverflow, fileName(), line, std::string(field),
        "\"" + std::string(text) + "\" is past the range of " + std::string(range));
  }

  // The end of a record: a field past the last one the layout has (two
  // records typed on one line, a stray comma and text) would be lost when the
  // file is written back, so it is an error. A blank one after a trailing
  // comma is not.
  void End(RecordReader& r, int line, std::string_view lastField) const {
    if (r.AtEnd()) return;
    const std::string_view extra = r.TextView();
    if (extra.find_first_not_of(' ') == std::string_view::npos && r.AtEnd()) return;
    throw DataFileError(platform::kTypeMismatch, fileName(), line,
                        "after " + std::string(lastField),
                        "\"" + std::string(extra) + "\" is a field more than the record holds");
  }

  std::string fileName() const { return std::string(fileName_); }

 private:
  std::string_view fileName_;
};

// The lines of one file's content, handed out by number with the fields of
// the layout; a file cut short before a line is a DataFileError.
class LayoutReader : public FieldReader {
 public:
  // The lines are views into content, which must outlive the reader.
  LayoutReader(std::string_view content, std::string_view fileName)
      : FieldReader(fileName), lines_(SplitLineViews(content)) {}

  size_t lineCount() const { return lines_.size(); }

  // Line n (from 1) read whole; a file cut short before it is an error.
  std::string_view Line(int n, std::string_view field) const {
    if (n < 1 || static_cast<size_t>(n) > lines_.size()) {
      throw DataFileError(platform::kInputPastEnd, fileName(), n, std::string(field),
                          "the line is missing");
    }
    return lines_[static_cast<size_t>(n) - 1];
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
};

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// The digits of a whole number as the game writes it: no sign, no blank, no
// leading zero (but "0" itself), at most maxDigits (nine at the most). Its
// value, or nullopt.
std::optional<int64_t> WrittenWholeNumber(std::string_view text, size_t maxDigits) {
  if (text.size() > maxDigits || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  const std::optional<double> value = PlainWholeNumber(text);
  if (!value) return std::nullopt;
  return static_cast<int64_t>(*value);
}

// A players.dat line exactly as the game writes it: the name and the date in
// quotes, the cash in whole dollars of up to nine digits, the count of visits
// of up to seven, nothing else. Such a line reads as ReadPlayerLine reads it,
// and AppendPlayerLine writes it back byte for byte as it stands, so an
// unchanged record of one is copied without being formatted again. False for
// any other line, which ReadPlayerLine takes.
bool ReadWrittenPlayerLine(std::string_view line, PlayerRecord& p) {
  if (line.empty() || line[0] != '"') return false;
  const size_t nameEnd = line.find('"', 1);
  if (nameEnd == std::string_view::npos || line.substr(nameEnd + 1, 2) != ",\"") return false;
  const size_t dateStart = nameEnd + 3;
  const size_t dateEnd = line.find('"', dateStart);
  if (dateEnd == std::string_view::npos || line.substr(dateEnd + 1, 1) != ",") return false;
  const std::string_view numbers = line.substr(dateEnd + 2);
  const size_t comma = numbers.find(',');
  if (comma == std::string_view::npos) return false;
  const std::optional<int64_t> cash = WrittenWholeNumber(numbers.substr(0, comma), 9);
  const std::optional<int64_t> plays = WrittenWholeNumber(numbers.substr(comma + 1), 7);
  if (!cash || !plays) return false;
  p.name.assign(line.substr(1, nameEnd - 1));
  p.lastDate.assign(line.substr(dateStart, dateEnd - dateStart));
  p.cash = Money::FromDollars(*cash);
  p.playsOnDate = static_cast<Count>(*plays);
  return true;
}

// One players.dat line into a record, its storage reused; false for a blank
// line, which holds no record.
bool ReadPlayerLine(const FieldReader& in, std::string_view line, int n, PlayerRecord& p) {
  if (IsBlank(line)) return false;
  RecordReader r(line);
  p.name.assign(in.Text(r, n, "name"));
  p.lastDate.assign(in.Text(r, n, "lastDate"));
  p.cash = in.MoneyField(r, n, "cash");
  p.playsOnDate = in.CountField(r, n, "playsOnDate");
  in.End(r, n, "playsOnDate");
  return true;
}

// A text written alone on its line: a line break inside would move every
// later line, so CR and LF never reach the file.
std::string WholeLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out + "\r\n";
}

// A count appended as NumberText writes it; a whole count of up to seven
// digits is written as the integer it is, without the general (slower)
// formatting.
void AppendCount(std::string& out, Count value) {
  constexpr Count kSevenDigits = 1e7f;
  if (value > -kSevenDigits && value < kSevenDigits && value == std::trunc(value)) {
    char digits[16];
    out.append(digits,
               std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value)).ptr);
  } else {
    out += NumberText(value);
  }
}

// A players.dat line, appended: the name and date quoted, the cash and the
// count of visits as number texts.
void AppendPlayerLine(std::string& out, const PlayerRecord& p) {
  const size_t start = out.size();
  AppendQuotedText(out, p.name);
  out += ',';
  AppendQuotedText(out, p.lastDate);
  out += ',';
  AppendNumberText(out, p.cash);
  out += ',';
  AppendCount(out, p.playsOnDate);
  CheckRecordLine(kPlayersDat, out.size() - start);
  out += "\r\n";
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
  out += RecordWriter().Number(cfg.daysPerPlay).Line(kSysopCfg);
  out += RecordWriter().Number(cfg.timesPerDay).Line(kSysopCfg);
  out += RecordWriter().Number(cfg.startingMoney).Line(kSysopCfg);
  out += WholeLine(cfg.ansiCheck);
  out += WholeLine(cfg.statusLines);
  for (const StockDefinition& s : cfg.stocks) {
    out += RecordWriter()
               .Text(FixedText(s.name, kStockNameLength))
               .Text(FixedText(s.abbrev, kAbbrevLength))
               .Number(Money::FromDouble(s.price))
               .Line(kSysopCfg);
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
  PlayerRecord p;
  for (size_t i = 0; i < in.lineCount(); ++i) {
    const int n = static_cast<int>(i) + 1;
    if (ReadPlayerLine(in, in.Line(n, "name"), n, p)) players.push_back(p);
  }
  return players;
}

std::string FormatPlayers(const std::vector<PlayerRecord>& players) {
  std::string out;
  for (const PlayerRecord& p : players) AppendPlayerLine(out, p);
  return out;
}

std::vector<PlayerRecord> ReadPlayers(std::string_view path) {
  PlayerFileReader in(path);
  std::vector<PlayerRecord> players;
  while (const PlayerRecord* p = in.Next()) players.push_back(*p);
  return players;
}

void WritePlayers(const std::vector<PlayerRecord>& players, std::string_view path) {
  platform::ReplaceFile(path, FormatPlayers(players));
}

PlayerFileReader::PlayerFileReader(std::string_view path) : lines_(path), fileName_(path) {}

PlayerRecord* PlayerFileReader::Next() {
  const FieldReader in(fileName_);
  while (std::optional<std::string_view> line = lines_.Next()) {
    line_ = *line;
    written_ = ReadWrittenPlayerLine(line_, record_);
    if (written_ || ReadPlayerLine(in, line_, lines_.lineNumber(), record_)) return &record_;
  }
  return nullptr;
}

PlayerFileWriter::PlayerFileWriter(platform::FileReplacements& set, std::string_view path)
    : file_(set.Begin(path)) {}

void PlayerFileWriter::Write(const PlayerRecord& p) {
  line_.clear();
  AppendPlayerLine(line_, p);
  file_.Append(line_);
}

void PlayerFileWriter::Copy(const PlayerFileReader& from) {
  if (!from.written_) return Write(from.record_);
  file_.Append(from.line_);
  file_.Append("\r\n");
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
  return RecordWriter().Text(h.name).Number(h.amount).Text(h.date).Line(kHighScoreDat);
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
  return RecordWriter().Text(w.name).Number(w.amount).Line(kWeeklyBestDat);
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
