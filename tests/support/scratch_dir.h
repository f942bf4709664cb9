// A test that runs in a fresh folder of its own (the game's files are found
// in the current directory), removed with everything in it at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

namespace bourse::testing_support {

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previous_ = cwd;
    std::string pattern = (std::filesystem::temp_directory_path() / "bourse-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(previous_.c_str()), 0);
    std::filesystem::remove_all(root_);
  }
  // The folder the test began in (the current directory until a test moves).
  const std::filesystem::path& root() const { return root_; }

 private:
  std::string previous_;
  std::filesystem::path root_;
};

}  // namespace bourse::testing_support
