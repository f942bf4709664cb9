// The player entry rules.
#include "game/player_entry_rules.h"

#include <algorithm>

namespace bourse::game {

namespace {

EntryResult Admit(size_t index, const PlayerRecord& p, Count timesPerDay, Money startingMoney) {
  return EntryResult{true, index, std::max(p.cash, startingMoney), timesPerDay - p.playsOnDate};
}

}  // namespace

EntryResult EnterPlayer(std::vector<PlayerRecord>& players, const std::string& userName,
                        const std::string& today, Count timesPerDay, Money startingMoney) {
  for (size_t i = 0; i < players.size(); ++i) {
    PlayerRecord& p = players[i];
    if (p.name != userName) continue;
    if (p.lastDate != today) {
      p.lastDate = today;
      p.playsOnDate = 1;
    } else if (p.playsOnDate < timesPerDay) {
      p.playsOnDate += 1;
    } else {
      return EntryResult{false, i, Money(), 0};
    }
    return Admit(i, p, timesPerDay, startingMoney);
  }
  players.push_back(PlayerRecord{userName, today, startingMoney, 1});
  return Admit(players.size() - 1, players.back(), timesPerDay, startingMoney);
}

}  // namespace bourse::game
