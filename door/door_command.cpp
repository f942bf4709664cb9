// Reading the words of the command line.
#include "door/door_command.h"

#include "platform/text.h"

namespace bourse::door {
namespace {

// "/4" names interrupt line 4; "/%IRQ%" the IRQ setting. A path never has a
// single character after its first slash and nothing else.
bool IsIrqWord(const std::string& word) {
  return word.size() > 1 && word[0] == '/' &&
         (word.size() == 2 || platform::Capitals(word) == "/%IRQ%");
}

}  // namespace

DoorCommand ParseDoorCommand(const std::vector<std::string>& args) {
  DoorCommand command;
  for (const std::string& arg : args) {
    const std::string word = platform::Trim(arg);
    if (word.empty()) continue;
    if (platform::Capitals(word) == "LOCAL") {
      command.local = true;
    } else if (command.irqWord.empty() && IsIrqWord(word)) {
      command.irqWord = word;
    } else if (command.configFile.empty()) {
      command.configFile = word;
    } else if (command.dropFile.empty()) {
      command.dropFile = word;
    } else if (command.extraWord.empty()) {
      command.extraWord = word;
    }
  }
  return command;
}

}  // namespace bourse::door
