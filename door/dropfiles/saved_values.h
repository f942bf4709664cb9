// The values of a drop file that only its write-back needs: kept for the
// visit beside CallState, never in it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace bourse::door {

struct DropFileSaved {
  // Lines saved as read (after the reader's trimming), by line number.
  std::map<int, std::string> lines;
  // Lines saved as numbers, by line number.
  std::map<int, int32_t> numbers;
  std::string portText;
  std::string graphicsText;
  // Record images of PCBoard's files, byte for byte as read.
  std::string pcboardSysImage;
  std::string usersSysImage;
  // Further values the PCBoard write-back returns.
  std::string nodeChatStatus;
  std::string language;
  int32_t kBytesAllowed = 0;
};

}  // namespace bourse::door
