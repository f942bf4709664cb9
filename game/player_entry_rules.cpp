// The player entry rules.
#include "game/player_entry_rules.h"

#include <algorithm>

namespace bourse::game {

namespace {

// Settles a caller's entry in one pass: Apply takes the records in order, then Enrolment makes one
// if none matched. Both share decided_, so at most one record is changed or created. Admit runs
// after the visit is counted: 3 a day with playsOnDate at 2 leaves 1.
EntryResult Admit(size_t index, const PlayerRecord& p, Count timesPerDay, Money startingMoney) {
  return EntryResult{true, index, std::max(p.cash, startingMoney), timesPerDay - p.playsOnDate};
}

}  // namespace

EntryRules::EntryRules(std::string userName, std::string today, Count timesPerDay,
                       Money startingMoney)
    : userName_(std::move(userName)),
      today_(std::move(today)),
      timesPerDay_(timesPerDay),
      startingMoney_(startingMoney) {}

bool EntryRules::Apply(PlayerRecord& p) {
  // Counts records that do not match as well, so it is the record's position in the table.
  const size_t index = seen_++;
  if (decided_ || p.name != userName_) return false;
  decided_ = true;
  if (p.lastDate != today_) {
    p.lastDate = today_;
    p.playsOnDate = 1;
  } else if (p.playsOnDate < timesPerDay_) {
    p.playsOnDate += 1;
  } else {
    // decided_ is already set, so a caller turned away is not enrolled afterwards.
    result_ = EntryResult{false, index, Money(), 0};
    return false;
  }
  result_ = Admit(index, p, timesPerDay_, startingMoney_);
  return true;
}

std::optional<PlayerRecord> EntryRules::Enrolment() {
  if (decided_) return std::nullopt;
  decided_ = true;
  PlayerRecord p{userName_, today_, startingMoney_, 1};
  // seen_ now equals the number of records, the index the new one gets when appended.
  result_ = Admit(seen_++, p, timesPerDay_, startingMoney_);
  return p;
}

EntryResult EnterPlayer(std::vector<PlayerRecord>& players, const std::string& userName,
                        const std::string& today, Count timesPerDay, Money startingMoney) {
  EntryRules rules(userName, today, timesPerDay, startingMoney);
  for (PlayerRecord& p : players) rules.Apply(p);
  if (std::optional<PlayerRecord> added = rules.Enrolment()) players.push_back(std::move(*added));
  return rules.result();
}

}  // namespace bourse::game
