// What a directory holds, to compare before and after: every entry under it
// with its mode, its time of change and, for a file, its bytes.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace bourse::testing_support {

inline std::map<std::string, std::string> DirectorySnapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat st {};
    EXPECT_EQ(lstat(e.path().c_str(), &st), 0) << e.path();
    std::ostringstream state;
    state << st.st_mode << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
    if (S_ISREG(st.st_mode)) {
      std::ifstream in(e.path(), std::ios::binary);
      state << ' ' << std::string(std::istreambuf_iterator<char>(in), {});
    }
    entries[std::filesystem::relative(e.path(), dir).string()] = state.str();
  }
  return entries;
}

}  // namespace bourse::testing_support
