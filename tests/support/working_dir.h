// A fresh folder that is the working directory while it lives: made under
// the system's temporary folder, entered, and at the end left and removed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace bourse::testing {

class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& prefix) {
    std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "cannot make " << name;
    dir_ = name;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~WorkingDirectory() {
    std::error_code err;
    std::filesystem::current_path(old_, err);
    if (err) ADD_FAILURE() << "cannot go back to " << old_ << ": " << err.message();
    std::filesystem::remove_all(dir_, err);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_, old_;
};

}  // namespace bourse::testing
