// Where the game's shipped files are (sysop.cfg, the screens, the empty
// players.dat and high scores that a new game directory starts from): next to
// an installed program, in the data directory compiled in at installation,
// or in the source tree's data/ when the program runs from its build tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bourse::tools {

// The places a program looks in, filled in at build time.
struct ShippedFileSearch {
  std::string program;          // the running program's file
  std::string buildDir;         // the build tree the program was built in
  std::string sourceDataDir;    // the source tree's data/
  std::string dataFromProgram;  // the data directory relative to the program's folder
  std::string installDataDir;   // the data directory of the configured installation
};

// This program's search, from its own file and what the build compiled in.
ShippedFileSearch BuiltInSearch();

// The folders to look in, in order: for a program that runs from its build
// tree the source tree's data/, else the data directory beside the program's
// folder (so an installation moved elsewhere still finds its own files); then
// the data directory of the configured installation.
std::vector<std::string> ShippedFileCandidates(const ShippedFileSearch& search);

// The first candidate that holds a sysop.cfg.
std::optional<std::string> FindShippedFiles(const ShippedFileSearch& search);

}  // namespace bourse::tools
