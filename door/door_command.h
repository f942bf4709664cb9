// The command line of a visit: `LOCAL` for the sysop at the board's keyboard,
// or the door configuration (bourse.cfg), the drop file when it is named
// after it (one door entry then serves every node: the board puts the node's
// drop file on the command line), and the serial interrupt line (/N, or
// /%IRQ% for the IRQ setting).
#pragma once

#include <string>
#include <vector>

namespace bourse::door {

struct DoorCommand {
  bool local = false;           // a word LOCAL, in any case
  std::string configFile = {};  // the first other word; empty: none
  std::string dropFile = {};    // the second; empty: the configuration's first line names it
  std::string irqWord = {};     // "/4" or "/%IRQ%" as given; empty: none
  std::string extraWord = {};   // the first word beyond these; empty: none
};

// Each argument is one word, as the board or its shell split them (a path
// may hold blanks).
DoorCommand ParseDoorCommand(const std::vector<std::string>& args);

}  // namespace bourse::door
