// Finding or enrolling the caller in the player table and the daily allowance
// of visits: who may play today, with what cash, and how many visits remain.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/data/data_files.h"

namespace bourse::game {

struct EntryResult {
  bool allowed = false;  // false: today's visits are used up, nothing changed
  size_t index = 0;      // the caller's record in the table
  Money visitCash;       // the cash the visit starts with
  Count playsLeft = 0;   // visits left today after this one
};

// The rules over the records in file order, one at a time, so that the
// player file is never held whole. The first record whose name equals
// userName byte for byte decides: dated today and under the allowance it
// counts one more visit; dated another day it starts today's count at 1;
// dated today at or over the allowance it turns the caller away. Without
// such a record the caller is enrolled at the end with the starting money.
// The visit's cash is the record's cash raised to the starting money; the
// record's own cash is left for the end of play.
class EntryRules {
 public:
  EntryRules(std::string userName, std::string today, Count timesPerDay, Money startingMoney);
  // The next record: the caller's first one is changed for the visit.
  // Returns whether this one was changed.
  bool Apply(PlayerRecord& p);
  // Whether the caller's record decided that today's visits are used up.
  bool turnedAway() const { return decided_ && !result_.allowed; }
  // After the last record: the record that enrols a caller who had none.
  std::optional<PlayerRecord> Enrolment();
  EntryResult result() const { return result_; }

 private:
  std::string userName_;
  std::string today_;
  Count timesPerDay_;
  Money startingMoney_;
  size_t seen_ = 0;
  bool decided_ = false;
  EntryResult result_;
};

// The rules over a whole table, the enrolled caller added at its end.
EntryResult EnterPlayer(std::vector<PlayerRecord>& players, const std::string& userName,
                        const std::string& today, Count timesPerDay, Money startingMoney);

}  // namespace bourse::game
