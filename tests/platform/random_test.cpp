/*
 * Checks that a seeded generator repeats its draws within [0, 1), and that BOURSE_SEED gives the
 * seed only when its text is one whole integer that fits, with blanks around it allowed.
 */
#include "platform/random.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace bourse::platform {
namespace {

TEST(Random, DrawsStayInTheHalfOpenUnitRangeAndRepeatForASeed) {
  Random a(42), b(42);
  float lowest = 1, highest = 0;
  for (int i = 0; i < 100000; ++i) {
    float r = a.Next();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    ASSERT_EQ(r, b.Next());
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  EXPECT_LT(lowest, 0.01f);
  EXPECT_GT(highest, 0.99f);
  Random c(43);
  // Reseeding takes a back to the start of seed 42, so the comparison is between two first draws.
  a.Seed(42);
  EXPECT_NE(a.Next(), c.Next());
}

TEST(SeedFromEnvironment, TakesAnIntegerElseTheGivenSeed) {
  struct Case {
    const char* value;
    uint64_t seed;
  } cases[] = {
      {"12345", 12345},
      {" 7 ", 7},
      {"-1", ~uint64_t{0}},
      {"abc", 99},
      {"12x", 99},
      {"", 99},
      {"99999999999999999999999", 99},
  };
  for (const auto& c : cases) {
    setenv("BOURSE_SEED", c.value, 1);
    EXPECT_EQ(SeedFromEnvironmentOr(99), c.seed) << c.value;
  }
  unsetenv("BOURSE_SEED");
  EXPECT_EQ(SeedFromEnvironmentOr(99), 99u);
}

}  // namespace
}  // namespace bourse::platform
