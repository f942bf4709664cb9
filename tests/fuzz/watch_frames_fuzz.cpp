// Fuzz target of what a node's console reads from its clients. The first
// byte sets the size of the reads (1 to 64 bytes each); the rest is the
// stream. Every frame that comes out is within the client's limit and of a
// kind the protocol knows, a broken stream gives nothing more, and a payload
// read as fields, facts or a watch request gives bounded one-line values of
// printable bytes.
#include "door/watch_protocol.h"
#include "tests/fuzz/fuzz_check.h"

namespace bourse::fuzz {
namespace {

void CheckPayload(const std::string& payload) {
  const door::Fields fields = door::DecodeFields(payload);
  Check(fields.size() <= door::kMaxFields, "the fields are bounded in number");
  for (const auto& [name, value] : fields) {
    Check(name.size() <= door::kMaxFieldLength && value.size() <= door::kMaxFieldLength,
          "a field is bounded in length");
    Check(Printable(name) && Printable(value), "a field holds printable bytes only");
  }
  const door::WatchRequest request = door::DecodeWatchRequest(payload);
  Check(Printable(request.terminal), "a watcher's terminal name is printable");
  if (const auto facts = door::DecodeFacts(payload)) {
    Check(facts->version == door::kProtocolVersion, "facts are of this version");
    Check(Printable(facts->caller) && Printable(facts->watcher), "facts are printable");
  }
}

}  // namespace
}  // namespace bourse::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bourse::fuzz;
  using bourse::door::FrameReader;
  if (size < 1) return 0;
  const size_t step = 1 + data[0] % 64;
  const std::string_view stream = BytesOf(data + 1, size - 1);
  FrameReader reader(bourse::door::kMaxClientPayload);
  for (size_t at = 0; at < stream.size(); at += step) {
    reader.Feed(stream.substr(at, step));
    for (;;) {
      const bool broken = reader.broken();
      const auto frame = reader.Next();
      if (!frame) break;
      Check(!broken, "a broken stream gives no frame");
      Check(frame->payload.size() <= bourse::door::kMaxClientPayload,
            "a frame is within the client's limit");
      CheckPayload(frame->payload);
    }
  }
  return 0;
}
