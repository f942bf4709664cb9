// The game's pseudo-random source: floats uniform in [0, 1).
#pragma once

#include <cstdint>
#include <random>

namespace bourse::platform {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A value r with 0 <= r < 1.
  virtual float Next() = 0;
};

class Random final : public RandomSource {
 public:
  explicit Random(uint64_t seed = 0) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }
  float Next() override;

 private:
  std::mt19937_64 engine_;
};

// The seed: BOURSE_SEED when it holds an integer (a negative one taken as its
// two's complement), else the given time-of-day seed.
uint64_t SeedFromEnvironmentOr(uint64_t timeOfDaySeed);

}  // namespace bourse::platform
