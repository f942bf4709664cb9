// The lines the game and its tools write into bourse.log.
#include <string>

#include "game/data/data_files.h"

namespace bourse::game {

std::string LogSeparator() {
  return std::string(63, '=');
}

std::string LogLeftLine(std::string_view name, std::string_view time, std::string_view how) {
  return std::string(name) + " left at " + std::string(time) +
         " without a finished play: " + std::string(how) + ".";
}

std::string LogResetLine(std::string_view date, std::string_view time) {
  return "Bourselot RESET on " + std::string(date) + " at " + std::string(time);
}

}  // namespace bourse::game
