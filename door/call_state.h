// The visit's caller and line state, shared by the framework and the game,
// and the numbering of the drop files the door reads.
#pragma once

#include <cstdint>
#include <string>

#include "door/flags.h"
#include "door/line_state.h"

namespace bourse::door {

enum class DropKind : int16_t {
  None = 0,
  PcboardSys = 1,
  UsersSys = 2,
  DoorSys = 3,
  CallinfoBbs = 4,
  ChainTxt = 5,
  DorinfoDef = 6,
  SfdoorsDat = 7,
  UserinfoDat = 8,
  GtuserBbs = 9,
  TribbsSys = 10,
  Door32Sys = 11,
};

// The text window that output tracks its position in: rows 1 to 23 (the
// sysop's status lines take 24 and 25), columns 1 to 80.
inline constexpr int kTextRows = 23;
inline constexpr int kColumns = 80;

// The drop files' switches are MinusOneFlags, the door's own states OneFlags.
// The most minutes a visit has left: what the status line shows whole, close
// to a week.
inline constexpr int16_t kMostMinutesLeft = 9999;

struct CallState {
  // Set by the game before StartCall.
  std::string productName;
  std::string versionText;
  std::string baseName;
  int16_t keyboardTimeout = 0;
  // A file that the game directory holds (empty: the door stays where it starts).
  std::string gameFile;

  // Filled by call start and the drop-file readers.
  std::string userName;
  std::string firstName;
  std::string lastName;
  int32_t securityLevel = 0;
  // At most kMostMinutesLeft: more (as boards write for unlimited time, or a
  // number past any range) counts as that.
  int16_t minutesAllowed = 0;
  int16_t timesOn = 0;
  std::string lastCallDate;
  std::string logonTimeText;
  int16_t logonMinute = 0;
  int16_t minutesOn = 0;
  int32_t uploads = 0;
  int32_t downloads = 0;
  int16_t userRecord = 0;
  int16_t nodeNumber = 0;
  int16_t comPort = 0;
  int16_t irqLine = 0;
  // DOOR32.SYS: the line's kind (0 local, 1 serial, 2 telnet) and the
  // descriptor the BBS left open for it.
  int16_t linkType = 0;
  int32_t linkHandle = 0;
  std::string connectText;
  std::string lockedSpeed;
  MinusOneFlag errorCorrecting;
  // What the drop file says of the line: a local visit. Call start decides
  // where the caller is (`line`), from the connect text and the settings.
  OneFlag dropFileSaysLocal;
  MinusOneFlag ansi;
  MinusOneFlag colour;
  MinusOneFlag localScreen;
  MinusOneFlag printerOn;
  MinusOneFlag pageOn;
  MinusOneFlag alarmOn;
  std::string sysopNextFlag;
  std::string configFile;  // the door configuration named on the command line ("" for LOCAL)
  std::string dropFilePath;
  DropKind dropFileKind = DropKind::None;
  // The drop file has been read whole: the end of the visit writes it back.
  bool dropFileRead = false;
  std::string bbsName;
  std::string sysopName;
  int16_t startMinute = 0;
  int32_t lastKeySecond = 0;
  int16_t timeAdjust = 0;
  OneFlag doorActive;
  // The caller's line: local, remote, lost, ... (door/line_state.h).
  CallerLineState line;

  // Output position (rows 1-23, columns 1-80) and the console's state.
  int16_t cursorRow = 1;
  int16_t cursorCol = 1;
  int16_t minutesLeft = 0;
  OneFlag statusLinesOff;
  OneFlag legendShown;
  OneFlag inChat;
  bool timeFiguresComputed = false;
};

// The visit came with PCBOARD.SYS (or USERS.SYS beside it): the sysop's
// status line shows the "sysop next" flag, and the legend the keys for it.
inline bool IsPcboard(const CallState& cs) {
  return cs.dropFileKind == DropKind::PcboardSys || cs.dropFileKind == DropKind::UsersSys;
}

}  // namespace bourse::door
