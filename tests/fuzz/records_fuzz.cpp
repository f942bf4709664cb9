// Fuzz target of the game's record files: every line through RecordReader
// field by field, and the whole input through the parsers of sysop.cfg,
// players.dat, bxhighs.dat and bxhweek.dat. A parser either gives a value
// that writes back and reads again to itself, or a DataFileError.
#include <cmath>

#include "game/data/data_files.h"
#include "game/data/records.h"
#include "platform/line_reader.h"
#include "platform/text.h"
#include "tests/fuzz/fuzz_check.h"

namespace bourse::fuzz {
namespace {

using namespace bourse::game;

// A money text that cannot be read as money (past the range) is an overflow.
void MoneyRoundTrip(const std::string& field) {
  Money m;
  try {
    m = Money::FromNumberText(field);
  } catch (const platform::Failure& e) {
    Check(e.code() == platform::kOverflow, "money text fails only by overflow");
    return;
  }
  Check(Money::FromNumberText(NumberText(m)) == m, "money text reads back to the same money");
  Check(!MoneyText(m).empty(), "money has a picture");
}

void ReadFields(std::string_view line) {
  RecordReader r(line);
  size_t fields = 0;
  while (!r.AtEnd()) {
    const std::string text = r.Text();
    Check(text.size() <= line.size(), "a field is part of its line");
    Check(++fields <= line.size() + 1, "the reader moves forward");
    MoneyRoundTrip(text);
    const double n = platform::NumericValue(text);
    const std::string shown = NumberText(static_cast<Count>(n));
    Check(!shown.empty() && shown.size() <= 16, "a count's text is short");
  }
  Check(r.Text().empty(), "an ended line gives empty fields");
  Check(r.Number() == 0, "an ended line gives zero numbers");
}

// Parse, write, parse: the second value is a fixed point of the file's format.
template <typename Value, typename Parse, typename Format>
void RoundTrip(std::string_view content, Parse parse, Format format) {
  Value first;
  try {
    first = parse(content);
  } catch (const DataFileError&) {
    return;
  }
  const std::string written = format(first);
  const Value second = parse(written);
  Check(format(second) == format(parse(format(second))), "a written file reads back to itself");
}

}  // namespace
}  // namespace bourse::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bourse::game;
  using bourse::fuzz::RoundTrip;
  const std::string_view in = bourse::fuzz::BytesOf(data, size);
  for (const std::string& line : bourse::platform::SplitLines(in)) bourse::fuzz::ReadFields(line);

  RoundTrip<std::vector<PlayerRecord>>(
      in, [](std::string_view c) { return ParsePlayers(c); }, FormatPlayers);
  RoundTrip<HighScore>(
      in, [](std::string_view c) { return ParseHighScore(c); }, FormatHighScore);
  RoundTrip<WeeklyBest>(
      in, [](std::string_view c) { return ParseWeeklyBest(c); }, FormatWeeklyBest);
  RoundTrip<GameConfig>(
      in, [](std::string_view c) { return ParseSysopCfg(c); }, FormatSysopCfg);
  return 0;
}
