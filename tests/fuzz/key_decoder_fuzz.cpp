// Fuzz target of the key decoder with synthetic times. The input is a series
// of steps: one byte of milliseconds to move the clock, one byte of length
// (up to 31), then that many bytes fed as one read. After each feed every
// complete key is taken. Every key is one non-zero byte or a zero byte and a
// scan code, the decoder never holds more than its room, and once the clock
// has moved past the escape timeout everything pending has come out.
#include "platform/keys.h"
#include "tests/fuzz/fuzz_check.h"

namespace bourse::fuzz {
namespace {

using bourse::platform::KeyDecoder;
using bourse::platform::SteadyTime;

void Drain(KeyDecoder& decoder, SteadyTime now) {
  for (int n = 0; n < 64; ++n) {
    const auto key = decoder.Next(now);
    if (!key) {
      if (const auto d = decoder.Deadline())
        Check(*d > now, "a pending key waits for a later moment");
      return;
    }
    const bool plain = key->size() == 1 && (*key)[0] != '\0';
    const bool extended = key->size() == 2 && (*key)[0] == '\0';
    Check(plain || extended, "a key is one byte or a scan code");
  }
  Check(false, "the keys of one read come to an end");
}

}  // namespace
}  // namespace bourse::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bourse::fuzz;
  KeyDecoder decoder;
  const size_t capacity = decoder.Room();
  SteadyTime now{};
  size_t i = 0;
  while (i + 2 <= size) {
    now += bourse::platform::Millis(data[i]);
    const size_t len = std::min<size_t>(data[i + 1] % 32, size - i - 2);
    i += 2;
    const std::string_view bytes = BytesOf(data + i, len);
    i += len;
    const size_t room = decoder.Room();
    Check(room <= capacity, "the pending bytes are bounded");
    decoder.Feed(bytes.substr(0, room), now);
    Drain(decoder, now);
  }
  now += KeyDecoder::kEscapeTimeout + bourse::platform::Millis(1);
  for (int n = 0; n < 32 && decoder.Deadline(); ++n) Drain(decoder, now);
  Check(!decoder.Deadline(), "after the timeout nothing is left pending");
  Check(decoder.Room() == capacity, "after the timeout the decoder is empty");
  return 0;
}
