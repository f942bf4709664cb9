// StartCall and the local profile: the command line, bourse.cfg and the drop
// file, then the caller's line opened, the game directory entered and the
// node's console offered.
#include "door/call_start.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "door/caller_line.h"
#include "door/clock_routines.h"
#include "door/console.h"
#include "door/display.h"
#include "door/drop_file_io.h"
#include "door/dropfiles/drop_file_kind.h"
#include "door/error_trap.h"
#include "door/game_folder.h"
#include "door/input.h"
#include "platform/dos_path.h"
#include "platform/line_reader.h"
#include "platform/os.h"
#include "platform/text.h"

namespace bourse::door {
namespace {

namespace fs = std::filesystem;

constexpr int kLowestOsVersion = 3;

[[noreturn]] void RefuseOldSystem(Visit& v) {
  v.OpenSysopTerminalForErrors();
  v.NoteForSysop("This program requires the use of DOS 3.x and above!!");
  LocalBell(v);
  v.model().Clear();
  v.model().MoveCursor(1, 1);
  v.screen().Write("\r\nThis program requires the use of DOS 3.x and above!!\r\n");
  LocalBell(v);
  WaitSeconds(v, 3);
  v.End(VisitEnd::RefusedSystem);
}

[[noreturn]] void NoConfigurationFile(Visit& v) {
  NoteStartFailure(
      v, "No Configuration file has been specified! (a visit takes CONFIG [DROPFILE] [/N])");
  ErrorScreen(v, "No Configuration file has been specified!", 3);
  v.End(VisitEnd::NotStarted);
}

// The drop file's name is none of the kinds the door reads: the sysop's
// screen gets the list of names, LINTEL.ERR the file and where it was named,
// and a caller whom no sysop watches the line that the visit ends on an error.
[[noreturn]] void ConfigurationError(Visit& v, const std::string& namedBy) {
  v.OpenSysopTerminalForErrors();
  constexpr const char* kLines[] = {
      "Configuration error!  You must specify the path to one of the following:",
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,",
      "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, or TRIBBS.SYS.",
  };
  const std::string path = platform::EscapedControls(v.cs().dropFilePath);
  NoteStartFailure(
      v, std::string(kLines[0]) + " " + kLines[1] + " " + kLines[2] + " (it names " + path + ")");
  LocalBell(v);
  v.screen().Write(kCrLf);
  for (const char* line : kLines) {
    v.screen().Write(std::string(line) + kCrLf);
    v.NoteForSysop(line);
  }
  LogFailure(v, platform::kBadFileName, 0,
             path + ", the drop file " + namedBy +
                 ", is of no kind the door reads: its name must end in " +
                 dropfiles::KnownDropFileNames());
  WaitSeconds(v, 3);
  v.End(VisitEnd::NotStarted);
}

void ReadIrqLine(Visit& v, const std::string& word) {
  if (word.empty()) return;
  CallState& cs = v.cs();
  if (platform::Capitals(word) == "/%IRQ%") {
    cs.irqLine = platform::ToInt16(platform::NumericValue(platform::Env("IRQ")));
  } else {
    cs.irqLine = platform::ToInt16(platform::NumericValue(word.substr(1, 1)));
  }
}

std::string ReplaceFirst(std::string text, std::string_view word, const std::string& value) {
  size_t at = text.find(word);
  if (at != std::string::npos) text.replace(at, word.size(), value);
  return text;
}

// bourse.cfg: the drop file's path (unless the command line names it), the
// board's name and the sysop's first and last name.
void ReadConfiguration(Visit& v, const std::string& configFile, const std::string& dropFile) {
  CallState& cs = v.cs();
  // A folder or a FIFO by that name is there, and refused by the reader.
  if (!platform::PathExists(configFile)) {
    throw platform::Failure(platform::kFileNotFound,
                            "File not found: " + configFile +
                                ", the door configuration named on the command line (looked for"
                                " in " +
                                platform::FolderOf(configFile) + ")");
  }
  std::vector<std::string> lines = platform::ReadLines(configFile);
  if (lines.size() < 4) {
    throw platform::Failure(platform::kInputPastEnd, configFile + ": line " +
                                                         std::to_string(lines.size() + 1) +
                                                         " is missing (it needs four lines)");
  }
  if (dropFile.empty()) {
    std::string path = platform::Trim(platform::Capitals(lines[0]));
    path = ReplaceFirst(path, "%PCBDRIVE%", platform::Env("PCBDRIVE"));
    cs.dropFilePath = ReplaceFirst(path, "%PCBDIR%", platform::Env("PCBDIR"));
  } else {
    cs.dropFilePath = dropFile;
  }
  cs.bbsName = platform::Trim(lines[1]);
  cs.sysopName = platform::Trim(lines[2]) + " " + platform::Trim(lines[3]);

  DropKind kind = ChooseDropKind(cs.dropFilePath);
  if (kind == DropKind::None) {
    ConfigurationError(v, dropFile.empty() ? "on line 1 of " + configFile
                                           : std::string("named on the command line"));
  }
  ReadDropFileForVisit(v, kind, lines);
}

}  // namespace

void FillLocalProfile(Visit& v) {
  CallState& cs = v.cs();
  cs.userName = cs.firstName = "SysOp";
  cs.minutesAllowed = 999;
  cs.timesOn = 1;
  cs.bbsName = "Local";
  cs.comPort = 1;
  cs.dropFileSaysLocal = true;
  cs.nodeNumber = 1;
  cs.localScreen = true;
  cs.logonTimeText = v.TimeText().substr(0, 5);
  cs.logonMinute = MinuteOfDay(cs.logonTimeText);
  const std::string date = v.DateText();
  cs.lastCallDate = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  cs.connectText = cs.lockedSpeed = "LOCAL";
  cs.ansi = cs.colour = true;
}

void InstallFrameworkHooks(Visit& v) {
  v.InstallHotKeys(DispatchHotKey);
}

namespace {

// Nobody could play a local visit without a terminal, and it would wait for
// ever: it ends at once, saying why where the board or the shell shows it.
[[noreturn]] void NoTerminalForLocalVisit(Visit& v, bool localCommand) {
  platform::WriteToStandardError(
      localCommand ? "a local visit needs a terminal: standard input and output are not one"
                   : "a local visit needs a terminal: standard input and output are not one (the"
                     " drop file names a local visit; a board that gives the door its caller on"
                     " standard I/O sets BOURSE_CALLER=stdio)");
  v.End(VisitEnd::NotStarted);
}

// Opens the caller's line where it is, or leaves the visit local; the
// sysop's terminal is opened unless the caller owns standard I/O.
void OpenTheLine(Visit& v, bool localCommand) {
  CallState& cs = v.cs();
  const CallerLine caller =
      localCommand ? CallerLine{}
                   : FindCallerLine(v.lineSettings(), cs, DescriptorFactsOfProcess(v.inherited()));
  const bool local = caller.where == CallerLine::Where::Local;
  if (local) v.StayLocal();
  if (caller.OnStandardIo()) {
    v.DoWithoutSysopTerminal();
  } else {
    v.OpenSysopTerminal();
  }
  if (local && v.SysopTerminalMissing()) NoTerminalForLocalVisit(v, localCommand);
  ClrScr(v, 0);
  if (local) return;
  if (caller.where == CallerLine::Where::Line) v.link().UseLine(caller.line);
  v.OpenLine();
  UpdateSendPatience(v);
}

// A board may start the door in another directory than the game's (the
// program's own folder, say). The visit then runs in the folder of
// the configuration file named on the command line, when that folder holds
// the game's file; the drop file keeps the place it was found at. When
// neither folder holds it, the failure names both.
void EnterTheGameDirectory(CallState& cs) {
  if (cs.gameFile.empty() || cs.configFile.empty() || platform::FileExists(cs.gameFile)) return;
  std::error_code err;
  const fs::path here = fs::current_path(err);
  if (const std::optional<std::string> there = FindGameFolder(cs.gameFile, cs.configFile)) {
    cs.dropFilePath = fs::absolute(platform::ResolvePath(cs.dropFilePath), err).string();
    fs::current_path(*there, err);
    if (!err) return;
  }
  const std::string there = platform::FolderOf(cs.configFile);
  const std::string tried = there == here.string()
                                ? "is not in " + here.string()
                                : "is in neither " + here.string() + " nor " + there;
  throw platform::Failure(platform::kFileNotFound,
                          cs.gameFile + " " + tried +
                              ": start the door in the game directory, or name the door"
                              " configuration there on the command line");
}

}  // namespace

void StartCall(Visit& v) {
  InstallFrameworkHooks(v);
  CallState& cs = v.cs();
  cs.localScreen = true;
  if (platform::OsMajorVersion() < kLowestOsVersion) RefuseOldSystem(v);
  cs.timeAdjust = 0;
  cs.startMinute = MinuteOfDay(v.TimeText());
  cs.lastKeySecond = v.SecondsOfDay();
  cs.doorActive = true;

  const DoorCommand& command = v.command();
  ReadIrqLine(v, command.irqWord);
  if (command.local) {
    FillLocalProfile(v);
  } else {
    if (command.configFile.empty()) NoConfigurationFile(v);
    if (!command.extraWord.empty()) {
      throw platform::Failure(platform::kIllegalFunctionCall,
                              "the command line has a word too many: \"" + command.extraWord +
                                  "\" (a visit takes CONFIG [DROPFILE] [/N])");
    }
    cs.configFile = command.configFile;
    ReadConfiguration(v, command.configFile, command.dropFile);
  }

  if (cs.firstName.empty() && platform::Contains(cs.userName, " ")) {
    cs.firstName = cs.userName.substr(0, cs.userName.find(' '));
  }
  // A caller's line that cannot be opened is a failure that names where the
  // choice came from.
  OpenTheLine(v, command.local);
}

// A game directory that is not found is a failure too; the line is open by
// then, so that a caller on it is told.
void FinishCallStart(Visit& v) {
  EnterTheGameDirectory(v.cs());
  // The node's console lives in the game directory.
  if (!v.cs().line.LocalOnly()) OfferNodeConsole(v);
}

}  // namespace bourse::door
