// sysop.cfg, players.dat, bxhighs.dat and bxhweek.dat in their layouts: the
// parsers check every line and field the layout asks for and name the file,
// line and field of whatever is missing or is no number.
#include "game/data/data_files.h"

#include "platform/files.h"
#include "platform/text.h"

namespace bourse::game {

namespace {

constexpr int kFirstStockLine = 8;

// The lines of one file's content, handing out lines and fields and turning
// whatever does not fit the layout into a DataFileError.
class LayoutReader {
 public:
  LayoutReader(std::string_view content, std::string_view fileName)
      : lines_(platform::SplitLines(content)), fileName_(fileName) {}

  size_t lineCount() const { return lines_.size(); }

  // Line n (from 1) read whole; a file cut short before it is an error.
  const std::string& Line(int n, std::string_view field) const {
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
  std::string NumberText(RecordReader& r, int line, std::string_view field) const {
    std::string text = Text(r, line, field);
    if (!platform::IsNumber(text)) {
      throw DataFileError(platform::kTypeMismatch, fileName_, line, std::string(field),
                          "\"" + text + "\" is not a number");
    }
    return text;
  }

  double Number(RecordReader& r, int line, std::string_view field) const {
    return platform::NumericValue(NumberText(r, line, field));
  }
  Count CountField(RecordReader& r, int line, std::string_view field) const {
    return static_cast<Count>(Number(r, line, field));
  }
  Money MoneyField(RecordReader& r, int line, std::string_view field) const {
    return Money::FromNumberText(NumberText(r, line, field));
  }

  // A record line holding a single number.
  Count CountLine(int n, std::string_view field) const {
    RecordReader r(Line(n, field));
    return CountField(r, n, field);
  }
  Money MoneyLine(int n, std::string_view field) const {
    RecordReader r(Line(n, field));
    return MoneyField(r, n, field);
  }

 private:
  std::vector<std::string> lines_;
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
    s.price = in.Number(r, n, which + "price");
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
  for (size_t i = 0; i < in.lineCount(); ++i) {
    const int n = static_cast<int>(i) + 1;
    const std::string& line = in.Line(n, "name");
    if (IsBlank(line)) continue;
    RecordReader r(line);
    PlayerRecord p;
    p.name = in.Text(r, n, "name");
    p.lastDate = in.Text(r, n, "lastDate");
    p.cash = in.MoneyField(r, n, "cash");
    p.playsOnDate = in.CountField(r, n, "playsOnDate");
    players.push_back(std::move(p));
  }
  return players;
}

std::string FormatPlayers(const std::vector<PlayerRecord>& players) {
  std::string out;
  for (const PlayerRecord& p : players) {
    out += RecordWriter().Text(p.name).Text(p.lastDate).Number(p.cash).Number(p.playsOnDate).Line();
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
