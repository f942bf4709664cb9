// A fresh game directory per test (the tools work in the current directory),
// file helpers that read and write bytes exactly, and a run of a tool over
// in-memory streams with a fake clock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "tests/support/scratch_dir.h"
#include "tools/tools.h"

namespace bourse::tools::tooltest {

inline constexpr platform::LocalTime kMonday{2026, 12, 21, 3, 0, 0, 0, 1};
inline constexpr platform::LocalTime kTuesday{2026, 12, 22, 14, 5, 9, 0, 2};

class GameDirTest : public testing_support::ScratchDirTest {
 protected:
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f << bytes;
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
  static std::string Read(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name << " is missing";
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  struct Run {
    int code = -1;
    std::string output;
  };
  static Run RunMode(const char* mode, const std::string& input, platform::LocalTime when,
                     ConsoleStyle style = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    platform::FakeClock clock(when);
    Run run;
    run.code = RunTool(mode, in, out, style, clock);
    run.output = out.str();
    return run;
  }
};

inline size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) {
    ++n;
  }
  return n;
}

}  // namespace bourse::tools::tooltest
