// The values of a drop file that only its write-back needs: kept for the
// visit beside CallState, never in it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace bourse::door {

// The USERS.SYS fields its write-back returns to the BBS.
struct UsersSysValues {
  uint8_t protocol = 0;
  uint8_t pageLength = 0;
  int32_t bytesToday = 0;
  int16_t minutesToday = 0;
  int16_t lastConference = 0;
  int32_t totalDownloadBytes = 0;
  int32_t totalUploadBytes = 0;
  uint8_t deleteFlag = 0;
  // Kept whole: a count beyond 16 bits comes back as it was.
  int32_t messagesRead = 0;
  int32_t messagesLeft = 0;
};

struct DropFileSaved {
  // Lines saved as read (after the reader's trimming), by line number.
  std::map<int, std::string> lines;
  // Lines saved as numbers, by line number.
  std::map<int, int32_t> numbers;
  std::string portText;
  std::string graphicsText;
  // The bytes of PCBOARD.SYS and USERS.SYS as read; record 1 is at their start.
  std::string pcboardSysImage;
  std::string usersSysImage;
  // Further values the PCBoard write-back returns.
  std::string nodeChatStatus;
  std::string language;
  int32_t kBytesAllowed = 0;
  UsersSysValues users;
};

}  // namespace bourse::door
