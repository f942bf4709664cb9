// A draw source for tests: hands out scripted values and fails the test when
// more or fewer values are taken than scripted.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/random.h"

namespace bourse::game::testing {

// The draws wanted, built in the order they are to be taken:
//   Script().Of(100, {70, 29}).Of(4, {3})  -- two draws out of 100, one out of 4.
class Script {
 public:
  Script& Of(int n, std::initializer_list<int> results) {
    // The middle of the r interval that makes floor(r * n) + 1 give the result.
    for (int v : results) values_.push_back((static_cast<float>(v) - 0.5f) / static_cast<float>(n));
    return *this;
  }
  const std::vector<float>& values() const { return values_; }

 private:
  std::vector<float> values_;
};

class ScriptedDraws final : public platform::RandomSource {
 public:
  explicit ScriptedDraws(const Script& script) : values_(script.values()) {}
  ~ScriptedDraws() override { EXPECT_EQ(next_, values_.size()) << "draws scripted but not taken"; }
  float Next() override {
    if (next_ >= values_.size()) {
      ADD_FAILURE() << "draw " << next_ + 1 << " taken beyond the script";
      return 0;
    }
    return values_[next_++];
  }

 private:
  std::vector<float> values_;
  size_t next_ = 0;
};

}  // namespace bourse::game::testing
