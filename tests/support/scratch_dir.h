// A test that runs in a fresh folder of its own (the game's files are found
// in the current directory), removed with everything in it at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/support/working_dir.h"

namespace bourse::testing_support {

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.emplace("bourse-test"); }
  void TearDown() override { folder_.reset(); }
  // The folder the test began in (the current directory until a test moves).
  const std::filesystem::path& root() const { return folder_->path(); }

 private:
  std::optional<testing::WorkingDirectory> folder_;
};

}  // namespace bourse::testing_support
