// Finding or enrolling the caller in the player table and the daily allowance
// of visits: who may play today, with what cash, and how many visits remain.
#pragma once

#include <cstddef>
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

// The first record whose name equals userName byte for byte decides: dated
// today and under the allowance it counts one more visit; dated another day
// it starts today's count at 1; dated today at or over the allowance it turns
// the caller away. Without such a record the caller is enrolled at the end
// with the starting money. The visit's cash is the record's cash raised to
// the starting money; the record's own cash is left for the end of play.
EntryResult EnterPlayer(std::vector<PlayerRecord>& players, const std::string& userName,
                        const std::string& today, Count timesPerDay, Money startingMoney);

}  // namespace bourse::game
