// The lines the game and its tools write into bourse.log.
#include <string>

#include "game/data/data_files.h"

namespace bourse::game {

std::string LogSeparator() {
  return std::string(63, '=');
}

std::string LogResetLine(std::string_view date, std::string_view time) {
  return "Bourselot RESET on " + std::string(date) + " at " + std::string(time);
}

}  // namespace bourse::game
