// The game's pseudo-random source and its seed.
#include "platform/random.h"

#include <cerrno>
#include <cstdlib>

#include "platform/os.h"
#include "platform/text.h"

namespace bourse::platform {

float Random::Next() {
  // The top 24 bits of a draw, scaled by 2^-24: every value is exact in a
  // float and the largest is 1 - 2^-24, so the result stays below 1.
  const uint64_t bits = engine_() >> 40;
  return static_cast<float>(bits) * (1.0f / 16777216.0f);
}

uint64_t SeedFromEnvironmentOr(uint64_t timeOfDaySeed) {
  const std::string text = Trim(Env("BOURSE_SEED"));
  const size_t signLength = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == signLength || text.size() > 21) return timeOfDaySeed;
  for (size_t i = signLength; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return timeOfDaySeed;
  }
  errno = 0;
  if (signLength) {
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    return errno == ERANGE ? timeOfDaySeed : static_cast<uint64_t>(v);
  }
  unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  return errno == ERANGE ? timeOfDaySeed : static_cast<uint64_t>(v);
}

}  // namespace bourse::platform
