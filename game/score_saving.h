// The saves of a visit that change the game's shared files: the player entry
// (players.dat) and the end of play (players.dat, bxhighs.dat, the top-ten
// list with its bulletins, the standings page, and their copies). Each one
// reads, changes and writes under the game directory's lock, so the copies
// of the door that several lines run in one directory never lose each
// other's players; every file is replaced whole. A failure to read or write
// a file stops the visit through the error trap with the file and what was
// wrong in LINTEL.ERR.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "door/visit.h"
#include "game/data/data_files.h"
#include "game/player_entry_rules.h"
#include "platform/clock.h"
#include "platform/failure.h"

namespace bourse::game {

// What player entry needs to find or enrol the caller.
struct EntryToSave {
  std::string name;  // as the files hold it (StorableName)
  std::string today;
  Count timesPerDay = 0;
  Money startingMoney;
};

struct SavedEntry {
  EntryResult entry;
  size_t playerCount = 0;  // records in players.dat after the entry
};

// What the end of play saves: the caller's final score and where it goes.
struct ScoreToSave {
  std::string name;  // as the files hold it (StorableName)
  Money score;
  std::string today;
  std::string time;  // the time of day text
  std::string baseName;
  std::string productName;
  std::string monoBulletinPath;    // the sysop's copy of the plain bulletin ("" for none)
  std::string colourBulletinPath;  // the sysop's copy of the colour bulletin ("" for none)
  // For the standings page: the board's name and connect line ("" for none)
  // and the local time's offset from UTC.
  std::string boardName;
  std::string connectUrl;
  int utcOffsetMinutes = 0;
  platform::LocalTime moment = {};  // the moment of today and time, for the league's week
};

// Under the lock: reads players.dat, finds or enrols the caller and, when the
// caller may play, writes it back.
SavedEntry SavePlayerEntry(const EntryToSave& entry);

// What the end of play saved: the plain bulletin's name, and the files not
// copied for the sysop because their path is not set.
struct SavedScore {
  std::string bulletinName;
  std::vector<std::string> copiesSkipped;
};

// Under the lock, as one step: the caller's records in players.dat take the
// score, the all-time high score rises when beaten, the weekly list takes the
// score and its three files, the dates of its scores and the standings page
// are written, and the bulletins are copied to the sysop's paths, the page
// beside the colour bulletin's copy (a copy that cannot be made is a line in
// LINTEL.ERR, and the save goes on without it). When the board plays in a
// league and the list changed, its packet is handed to the league once the
// step has committed (a league that fails is a line in LINTEL.ERR: the
// play's own save stands).
SavedScore SaveFinalScore(const ScoreToSave& save);

// The error trap for a save that failed: a line with the file and what was
// wrong in LINTEL.ERR, then the trap (the reason on the sysop's screen, its
// own line in LINTEL.ERR, the end of the program).
[[noreturn]] void StopOnFileFailure(door::Visit& v, const platform::Failure& failure);

}  // namespace bourse::game
