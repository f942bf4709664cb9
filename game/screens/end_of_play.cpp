// The end of a play: the final score, the log, the player file, the all-time
// high score, the weekly list and its bulletins, the list shown, the return.
#include <string>

#include "door/call_end.h"
#include "door/clock_routines.h"
#include "door/display.h"
#include "door/name_case.h"
#include "door/screen_files.h"
#include "door/top_ten_viewer.h"
#include "game/play.h"
#include "game/scoring.h"
#include "game/top_ten.h"
#include "platform/files.h"

namespace bourse::game {
namespace {

void WipeFromTheBottom(Play& play) {
  for (int k = 1; k <= 24; ++k) door::ClrEol(play.v, 25 - k, 1, 0);
}

void LogTheEnd(Play& play) {
  const std::string endTime = play.v.TimeText();
  const std::string elapsed = door::Elapsed(play.state.startTime, endTime);
  play.log.Append("Play ended at " + endTime + "\r\n");
  play.log.Append("Elapsed time = " + elapsed + "\r\n");
}

void CopyBulletin(const std::string& from, const std::string& to) {
  if (to.empty()) return;
  try {
    platform::CopyFile(from, to);
  } catch (const platform::Failure&) {
    // A bulletin path the sysop has not set up is no reason to stop the visit.
  }
}

// Saves the score into every file that keeps it. Runs to the end even when the
// carrier drops meanwhile, and under the game directory's lock, so another
// node's end of play never interleaves with it.
std::string SaveTheScore(Play& play) {
  door::CarrierHold hold(play.v);
  platform::DirectoryLock lock;
  const std::string today = play.v.DateText();
  const std::string name = StorableName(play.v.cs().userName);
  const Money score = play.state.netWorth;

  std::vector<PlayerRecord> players = ReadPlayers();
  SettlePlayer(players, name, score, today);
  WritePlayers(players);

  HighScore high = ReadHighScore();
  if (RaiseHighScore(high, name, score, today)) WriteHighScore(high);

  const std::string& base = play.v.cs().baseName;
  TopTenList list = LoadTopTen(base);
  UpdateTopTen(list, TopTenScore(score), name, [](std::string n) {
    door::NameCase(n);
    return n;
  });
  WriteTopTen(TopTenFileName(base), list, play.v.cs().productName, today, play.v.TimeText());
  CopyBulletin(list.bulletinName, play.config.monoBulletinPath);
  CopyBulletin(ColourBulletinName(list.bulletinName), play.config.colourBulletinPath);
  return list.bulletinName;
}

}  // namespace

ScreenId EndPlayScreen(Play& play) {
  WipeFromTheBottom(play);
  LogTheEnd(play);
  play.state.stockValue = StockValue(play.stocks);
  play.state.netWorth = play.state.cash + play.state.stockValue;
  door::Display(play.v, "Your final score is " + MoneyText(play.state.netWorth),
                {.fg = 15, .bg = 0, .row = 1, .centre = true});
  door::PressEnter(play.v);
  const std::string bulletinName = SaveTheScore(play);
  play.v.CheckCarrier();
  door::ShowTopTen(play.v, "Y", bulletinName);
  door::ClrScr(play.v, 0);
  play.v.model().MoveCursor(20, 1);
  door::EndCall(play.v, "Y");
}

}  // namespace bourse::game
