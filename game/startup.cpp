// Start-up and player entry.
#include "game/startup.h"

#include <chrono>

#include "door/call_start.h"
#include "door/clock_routines.h"
#include "door/display.h"
#include "door/error_trap.h"
#include "door/input.h"
#include "door/screen_files.h"
#include "game/play.h"
#include "game/player_entry_rules.h"
#include "game/score_saving.h"
#include "platform/directory_lock.h"
#include "platform/text.h"

namespace bourse::game {
namespace {

// Whether the visit goes on to the play, or the caller goes back to the board.
enum class Next { Play, BackToBoard };

void SetIdentity(door::CallState& cs) {
  cs.productName = kProductName;
  cs.versionText = kVersionText;
  cs.baseName = kBaseName;
  cs.keyboardTimeout = kKeyboardTimeout;
  cs.gameFile = kSysopCfg;
}

// Reads the game's files under the game directory's lock, whose taking
// first completes a save that a crash cut short; a file that does not hold
// its layout stops the visit in order: the sysop sees what is wrong, the
// error log gets its line, and the caller goes back to the board.
Next LoadGameFiles(Play& play) {
  try {
    const platform::DirectoryLock lock;
    play.config = ReadSysopCfg();
    play.high = ReadHighScore();
    play.weekly = ReadWeeklyBest();
    return Next::Play;
  } catch (const platform::Failure& f) {
    door::ReportFailure(play.v, f.code(), f.line(), f.what());
    return Next::BackToBoard;
  }
}

void OpenLog(Play& play) {
  play.log = platform::AppendFileHandle(kGameLog);
  play.log.Append(LogSeparator() + "\r\n");
  play.log.Append(play.v.cs().userName + " enter the game on " + play.v.DateText() + " at " +
                  play.v.TimeText() + ".\r\n");
  // A remote visit without its console says why, rather than run silently without.
  if (!play.v.consoleProblem().empty()) play.log.Append(play.v.consoleProblem() + "\r\n");
}

void SeedRandom(Play& play) {
  const platform::LocalTime now = play.v.Now();
  const uint64_t timeOfDay = static_cast<uint64_t>(platform::SecondsOfDay(now)) * 100 +
                             static_cast<uint64_t>(now.hundredths);
  play.random = std::make_unique<platform::Random>(platform::SeedFromEnvironmentOr(timeOfDay));
}

Next CheckTerminal(Play& play) {
  door::Visit& v = play.v;
  door::CallState& cs = v.cs();
  if (platform::Capitals(play.config.ansiCheck) == "N") {
    cs.ansi = cs.colour = true;
    SeedRandom(play);
    return Next::Play;
  }
  door::ProbeAnsi(v);
  if (!cs.ansi) {
    door::ClrScr(v, 0);
    door::Display(v, "This Door requires ANSI.SYS compatibility!",
                  {.fg = 15, .row = 1, .col = 1, .newLine = true});
    door::Display(v, "Returning you to the BBS", {.fg = 15, .row = 2, .col = 1, .newLine = true});
    door::WaitSeconds(v, 3);
    return Next::BackToBoard;
  }
  if (!cs.colour) {
    door::Display(v, "You will need to be in Color Mode to use Bourselot!",
                  {.fg = 15, .beep = true, .row = 10, .newLine = true, .centre = true});
    door::Display(v, "Type Y to switch to Color or N to return to BBS [Y/n] > ",
                  {.fg = 15, .row = 12, .centre = true});
    const door::Answer choice = door::InputLine(
        v, {.maxLen = 1, .timeout = 180, .fg = 15, .bg = 0, .autoReturn = true, .echo = false});
    if (choice.typed() && platform::Capitals(choice.text) == "N") return Next::BackToBoard;
    cs.colour = true;
  }
  return Next::Play;
}

Next StartUp(Play& play) {
  door::Visit& v = play.v;
  SetIdentity(v.cs());
  door::StartCall(v);
  door::Display(v, "Loading.....", {.fg = 10, .row = 1, .col = 1});
  v.screen().Present();  // shown while the rest is set up and the files load, not after
  door::FinishCallStart(v);
  play.state.startTime = v.TimeText();
  if (LoadGameFiles(play) == Next::BackToBoard) return Next::BackToBoard;
  if (platform::Capitals(play.config.statusLines) == "N") v.cs().statusLinesOff = true;
  OpenLog(play);
  if (CheckTerminal(play) == Next::BackToBoard) return Next::BackToBoard;
  SeedRandom(play);
  return Next::Play;
}

// Finds or enrols the caller, enforces the day's allowance and saves the
// player file at once, under the game directory's lock.
EntryResult EnterTheCaller(Play& play) {
  door::CarrierHold hold(play.v);
  const EntryToSave entry{StorableName(play.v.cs().userName), play.v.DateText(),
                          play.config.timesPerDay, play.config.startingMoney};
  try {
    SavedEntry saved = SavePlayerEntry(entry);
    play.state.playerCount = static_cast<Count>(saved.playerCount);
    return saved.entry;
  } catch (const platform::Failure& f) {
    StopOnFileFailure(play.v, f);
  }
}

Next PlayerEntry(Play& play) {
  door::Visit& v = play.v;
  door::ClrScr(v, 0);
  EntryResult entry = EnterTheCaller(play);
  v.Supervise();
  if (!entry.allowed) {
    door::ClrScr(v, 0);
    door::ShowFile(v, "bx006.dat");
    door::PressEnter(v);
    door::ClrScr(v, 0);
    return Next::BackToBoard;
  }
  door::ClrScr(v, 0);
  door::ClrScr(v, 0);
  door::ShowFile(v, "bx001.dat");
  Show(play, v.cs().versionText, 15, 3, 56);
  Show(play, CountText(entry.playsLeft), 15, 12, 69);
  door::PressEnter(v);
  door::ClrScr(v, 0);
  play.state.playsLeft = entry.playsLeft;
  SetUpMarket(play.config, entry.visitCash, play.stocks, play.state);
  play.history.Start(play.stocks);
  return Next::Play;
}

}  // namespace

namespace {

// A visit whose caller entered the game and that ends without a finished
// play leaves one line after the entry: who, when and how it ended.
void LogUnfinishedPlay(Play& play, door::VisitEnd how) {
  if (!play.log.IsOpen() || play.state.playEnded) return;
  try {
    play.log.Append(LogLeftLine(play.v.cs().userName, play.v.TimeText(), door::VisitEndText(how)) +
                    "\r\n");
  } catch (const platform::Failure&) {
    // The visit ends as it would have; the log keeps what it has.
  }
}

void RunThePlay(Play& play) {
  if (StartUp(play) == Next::BackToBoard) return;
  if (PlayerEntry(play) == Next::BackToBoard) return;
  RunScreens(play, ScreenId::StockReport);
}

}  // namespace

void PlayVisit(door::Visit& v) {
  Play play(v);
  try {
    RunThePlay(play);
  } catch (const door::VisitEnded& end) {
    LogUnfinishedPlay(play, end.how());
    throw;
  } catch (const platform::Failure&) {
    LogUnfinishedPlay(play, door::VisitEnd::Trapped);  // trapped by the runner
    throw;
  }
  LogUnfinishedPlay(play, door::VisitEnd::Returned);
}

}  // namespace bourse::game
