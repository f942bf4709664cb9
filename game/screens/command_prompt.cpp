// The one-key command prompt on row 22, shared by the report, the portfolio
// and the trade screen.
#include <array>
#include <utility>

#include "door/input.h"
#include "game/play.h"
#include "platform/text.h"

namespace bourse::game {
namespace {

constexpr std::array<std::pair<char, ScreenId>, 9> kCommands = {{
    {'N', ScreenId::MarketDay},
    {'S', ScreenId::TradeScreen},
    {'B', ScreenId::TradeScreen},
    {'H', ScreenId::Help},
    {'Q', ScreenId::EndPlay},
    {'M', ScreenId::StockReport},
    {'P', ScreenId::Portfolio},
    {'V', ScreenId::HighScores},
    {'C', ScreenId::News},
}};

// On the trade screen S and B start a sale or a purchase at once.
constexpr std::array<std::pair<char, ScreenId>, 2> kTradeCommands = {{
    {'S', ScreenId::Sale},
    {'B', ScreenId::Purchase},
}};

template <size_t N>
bool Lookup(const std::array<std::pair<char, ScreenId>, N>& table, char key, ScreenId* out) {
  for (const auto& [k, screen] : table) {
    if (k == key) {
      *out = screen;
      return true;
    }
  }
  return false;
}

}  // namespace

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
    const std::string key = platform::Capitals(answer.text);
    if (!answer.typed() || key.size() != 1) continue;
    ScreenId next;
    if (kind == PromptKind::Trade && Lookup(kTradeCommands, key[0], &next)) return next;
    if (Lookup(kCommands, key[0], &next)) return next;
  }
}

}  // namespace bourse::game
