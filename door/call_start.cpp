// StartCall and the local profile.
#include "door/call_start.h"

#include <string>
#include <vector>

#include "door/clock_routines.h"
#include "door/console.h"
#include "door/display.h"
#include "door/drop_file_io.h"
#include "door/error_trap.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/text.h"

namespace bourse::door {
namespace {

constexpr int kLowestOsVersion = 3;

[[noreturn]] void RefuseOldSystem(Visit& v) {
  LocalBell(v);
  v.model().Clear();
  v.model().MoveCursor(1, 1);
  v.screen().Write("\r\nThis program requires the use of DOS 3.x and above!!\r\n");
  LocalBell(v);
  WaitSeconds(v, 3);
  v.End(VisitEnd::RefusedSystem);
}

[[noreturn]] void NoConfigurationFile(Visit& v) {
  ErrorScreen(v, "No Configuration file has been specified!", 3);
  v.End(VisitEnd::Stopped);
}

[[noreturn]] void ConfigurationError(Visit& v) {
  LocalBell(v);
  v.screen().Write(
      "\r\nConfiguration error!  You must specify the path to one of the following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, or TRIBBS.SYS.\r\n");
  WaitSeconds(v, 3);
  v.End(VisitEnd::Stopped);
}

void ReadIrqLine(Visit& v, const std::string& command) {
  size_t slash = command.find('/');
  if (slash == std::string::npos) return;
  CallState& cs = v.cs();
  if (platform::Contains(command, "%IRQ%")) {
    cs.irqLine = platform::ToInt16(platform::NumericValue(platform::Env("IRQ")));
  } else {
    cs.irqLine = platform::ToInt16(platform::NumericValue(command.substr(slash + 1, 1)));
  }
}

std::string ReplaceFirst(std::string text, std::string_view word, const std::string& value) {
  size_t at = text.find(word);
  if (at != std::string::npos) text.replace(at, word.size(), value);
  return text;
}

void ReadConfiguration(Visit& v, const std::string& configFile) {
  CallState& cs = v.cs();
  std::vector<std::string> lines = platform::ReadLines(configFile);
  if (lines.size() < 4) {
    throw platform::Failure(platform::kInputPastEnd, configFile + ": line " +
                                                         std::to_string(lines.size() + 1) +
                                                         " is missing (it needs four lines)");
  }
  std::string path = platform::Trim(platform::Capitals(lines[0]));
  path = ReplaceFirst(path, "%PCBDRIVE%", platform::Env("PCBDRIVE"));
  path = ReplaceFirst(path, "%PCBDIR%", platform::Env("PCBDIR"));
  cs.dropFilePath = path;
  cs.bbsName = platform::Trim(lines[1]);
  cs.sysopName = platform::Trim(lines[2]) + " " + platform::Trim(lines[3]);

  DropKind kind = ChooseDropKind(cs.dropFilePath);
  if (kind == DropKind::None) ConfigurationError(v);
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
  cs.localOnly = true;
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

void StartCall(Visit& v) {
  InstallFrameworkHooks(v);
  CallState& cs = v.cs();
  cs.localScreen = true;
  if (platform::OsMajorVersion() < kLowestOsVersion) RefuseOldSystem(v);
  cs.timeAdjust = 0;
  cs.startMinute = MinuteOfDay(v.TimeText());
  cs.lastKeySecond = v.SecondsOfDay();
  cs.doorActive = true;
  cs.carrierLost = false;

  std::string command = v.commandText();
  ReadIrqLine(v, command);
  if (size_t blank = command.find(' '); blank != std::string::npos) command.resize(blank);
  if (platform::Contains(v.commandText(), "LOCAL")) {
    FillLocalProfile(v);
  } else {
    command = platform::Trim(command);
    if (command.empty()) NoConfigurationFile(v);
    ReadConfiguration(v, command);
  }

  if (cs.firstName.empty() && platform::Contains(cs.userName, " ")) {
    cs.firstName = cs.userName.substr(0, cs.userName.find(' '));
  }
  cs.localOnly = cs.connectText == "LOCAL";
  ClrScr(v, 0);
  if (cs.localOnly) return;
  if (cs.linkType != 0) {  // DOOR32.SYS: the descriptor the BBS left open is the line
    v.link().UseDescriptor(cs.linkHandle);
    if (cs.comPort == 0) cs.comPort = 1;
  }
  v.link().OpenPort(cs.comPort, cs.irqLine, 8, 0, 0, 2);
  v.carrierArmed = true;
}

}  // namespace bourse::door
