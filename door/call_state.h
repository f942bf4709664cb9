// The visit's caller and line state, shared by the framework and the game,
// and the numbering of the drop files the door reads.
#pragma once

#include <cstdint>
#include <string>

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

// Flags hold -1 for yes and 0 for no, except localOnly, doorActive and
// carrierLost, which hold 1 and 0.
struct CallState {
  // Set by the game before StartCall.
  std::string productName;
  std::string versionText;
  std::string baseName;
  int16_t keyboardTimeout = 0;

  // Filled by call start and the drop-file readers.
  std::string userName;
  std::string firstName;
  std::string lastName;
  int32_t securityLevel = 0;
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
  int16_t errorCorrecting = 0;
  int16_t localOnly = 0;
  int16_t ansi = 0;
  int16_t colour = 0;
  int16_t localScreen = 0;
  int16_t printerOn = 0;
  int16_t pageOn = 0;
  int16_t alarmOn = 0;
  std::string sysopNextFlag;
  std::string dropFilePath;
  DropKind dropFileKind = DropKind::None;
  std::string bbsName;
  std::string sysopName;
  int16_t startMinute = 0;
  int32_t lastKeySecond = 0;
  int16_t timeAdjust = 0;
  int16_t carrierLost = 0;
  int16_t doorActive = 0;

  // Output position (rows 1-23, columns 1-80) and the console's state.
  int16_t cursorRow = 1;
  int16_t cursorCol = 1;
  int16_t minutesLeft = 0;
  int16_t statusLinesOff = 0;
  int16_t legendShown = 0;
  int16_t inChat = 0;
  bool timeFiguresComputed = false;
};

}  // namespace bourse::door
