// A folder of its own made the current one for a test, holding the file a
// game directory is known by, as the node's console and its clients need;
// the previous folder is current again and the folder removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bourse::testing {

class InGameFolder {
 public:
  InGameFolder() : old_(std::filesystem::current_path()) {
    std::string name = (std::filesystem::temp_directory_path() / "bourse-game-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) return;
    dir_ = name;
    std::filesystem::current_path(dir_);
    std::ofstream("sysop.cfg") << "the file a game directory holds\n";
  }
  ~InGameFolder() {
    std::filesystem::current_path(old_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  InGameFolder(const InGameFolder&) = delete;
  InGameFolder& operator=(const InGameFolder&) = delete;
  bool ok() const { return !dir_.empty(); }

 private:
  std::filesystem::path old_;
  std::filesystem::path dir_;
};

}  // namespace bourse::testing
