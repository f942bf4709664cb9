// The end of a play: the final score, the log, the player file, the all-time
// high score, the weekly list and its bulletins, the list shown, the return.
#include <string>

#include "door/clock_routines.h"
#include "door/display.h"
#include "door/error_trap.h"
#include "door/screen_files.h"
#include "door/top_ten_viewer.h"
#include "game/data/standings_page.h"
#include "game/league/league_section.h"
#include "game/play.h"
#include "game/score_saving.h"
#include "game/scoring.h"
#include "game/top_ten.h"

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
  play.state.playEnded = true;
}

// The board's name on the standings page: standings.cfg's, the board's name
// in its league, or the BBS name of the configuration file the door was
// started with (a local visit by LOCAL reads none, and its page names no
// board). A line of standings.cfg that does not read is a line in
// LINTEL.ERR, and the page goes without it.
void TakePageSettings(Play& play, ScoreToSave& save) {
  const PageSettings settings = ReadPageSettings();
  for (const std::string& problem : settings.problems) {
    door::LogFailureDetail(platform::Failure(platform::kSyntaxError, problem));
  }
  const door::CallState& cs = play.v.cs();
  save.boardName =
      league::PageBoardName(settings, cs.dropFileKind != door::DropKind::None ? cs.bbsName : "");
  save.connectUrl = settings.connect;
}

// Saves the score into every file that keeps it; a copy for the sysop that
// has no path set is a line in the log.
std::string SaveTheScore(Play& play) {
  ScoreToSave save;
  save.name = StorableName(play.v.cs().userName);
  save.score = play.state.netWorth;
  const platform::LocalTime now = play.v.Now();
  save.today = platform::DateText(now);
  save.time = platform::TimeText(now);
  save.utcOffsetMinutes = now.utcOffsetMinutes;
  save.moment = now;
  TakePageSettings(play, save);
  save.baseName = play.v.cs().baseName;
  save.productName = play.v.cs().productName;
  save.monoBulletinPath = play.config.monoBulletinPath;
  save.colourBulletinPath = play.config.colourBulletinPath;
  try {
    const SavedScore saved = SaveFinalScore(save);
    for (const std::string& skipped : saved.copiesSkipped) {
      play.log.Append(skipped + " not copied: its path in sysop.cfg is empty\r\n");
    }
    return saved.bulletinName;
  } catch (const platform::Failure& f) {
    StopOnFileFailure(play.v, f);
  }
}

}  // namespace

ScreenId EndPlayScreen(Play& play) {
  WipeFromTheBottom(play);
  LogTheEnd(play);
  play.state.stockValue = StockValue(play.stocks);
  play.state.netWorth = play.state.cash + play.state.stockValue;
  door::Display(play.v, "Your final score is " + MoneyText(play.state.netWorth),
                {.fg = 15, .bg = 0, .row = 1, .centre = true});
  std::string bulletinName;
  {
    // A hang-up while the caller has not pressed Enter yet ends the visit at
    // the prompt, and the player keeps the cash the visit started with. Once
    // the Enter is taken, a hang-up (even while the prompt's line is being
    // cleared) waits until the score is saved; then the visit ends.
    door::CarrierHold hold(play.v);
    door::PressEnter(play.v);
    bulletinName = SaveTheScore(play);
  }
  play.v.Supervise();
  door::ShowTopTen(play.v, "Y", [&] { return ListedBulletin(play.v.cs().baseName, bulletinName); });
  door::ClrScr(play.v, 0);
  play.v.model().MoveCursor(20, 1);
  return ScreenId::Done;
}

}  // namespace bourse::game
