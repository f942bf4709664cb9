// The one-key command prompt on row 22, shared by the report, the portfolio
// and the trade screen.
#include <array>
#include <optional>
#include <utility>

#include "door/input.h"
#include "game/play.h"
#include "platform/text.h"

namespace bourse::game {
namespace {

// Maps one typed letter to the next screen. CommandPrompt asks again until CommandOf finds a
// screen for the answer, so it returns only with a destination; the charts screen calls CommandOf
// directly for its own prompt. On the trade screen kTradeCommands is searched first, and this
// table supplies the letters missing there.
constexpr std::array<std::pair<char, ScreenId>, 11> kCommands = {{
    {'N', ScreenId::MarketDay},
    {'S', ScreenId::TradeScreen},
    {'B', ScreenId::TradeScreen},
    {'H', ScreenId::Help},
    {'Q', ScreenId::EndPlay},
    {'M', ScreenId::StockReport},
    {'P', ScreenId::Portfolio},
    {'V', ScreenId::HighScores},
    {'C', ScreenId::News},
    {'G', ScreenId::Charts},
    {'L', ScreenId::League},
}};

// On the trade screen S and B start a sale or a purchase at once.
constexpr std::array<std::pair<char, ScreenId>, 2> kTradeCommands = {{
    {'S', ScreenId::Sale},
    {'B', ScreenId::Purchase},
}};

template <size_t N>
std::optional<ScreenId> Lookup(const std::array<std::pair<char, ScreenId>, N>& table, char key) {
  for (const auto& [k, screen] : table) {
    if (k == key) return screen;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ScreenId> CommandOf(std::string_view key, PromptKind kind) {
  const std::string capital = platform::Capitals(key);
  // An empty answer or one of several characters is no command. The test also guarantees that
  // capital[0] below exists.
  if (capital.size() != 1) return std::nullopt;
  if (kind == PromptKind::Trade) {
    // With PromptKind::Trade, S gives Sale here; at an ordinary prompt it gives TradeScreen from
    // kCommands. N is not in the trade table, so it falls through and gives MarketDay at both.
    if (std::optional<ScreenId> next = Lookup(kTradeCommands, capital[0])) return next;
  }
  return Lookup(kCommands, capital[0]);
}

ScreenId CommandPrompt(Play& play, PromptKind kind) {
  for (;;) {
    const door::Answer answer = door::InputLine(play.v, {.maxLen = 1,
                                                         .timeout = 240,
                                                         .fg = 0,
                                                         .bg = 0,
                                                         .autoReturn = true,
                                                         .row = 22,
                                                         .col = 1,
                                                         .echo = false});
    // A time-out asks again, just as a key without a command does, so silence never changes the
    // screen.
    if (!answer.typed()) continue;
    if (std::optional<ScreenId> next = CommandOf(answer.text, kind)) return *next;
  }
}

}  // namespace bourse::game
