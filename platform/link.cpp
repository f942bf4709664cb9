// The in-memory line used by tests.
#include "platform/link.h"

namespace bourse::platform {

void MemoryLink::OpenPort(int port, int, int, int, int32_t, int) {
  if (port == 0) return;
  open_ = true;
  ++openCount_;
}

bool MemoryLink::CharWaiting() {
  // Bytes still queued after a drop stop counting as waiting, though ReadChar still returns them.
  if (dropped_) return false;
  return open_ && readPos_ < input_.size();
}

int MemoryLink::ReadChar() {
  if (!open_ || readPos_ >= input_.size()) return 0;
  // Where char is signed, byte 0xE9 would otherwise come back as -23, not 233.
  unsigned char c = static_cast<unsigned char>(input_[readPos_++]);
  if (readPos_ == input_.size()) {
    input_.clear();
    readPos_ = 0;
  }
  return c;
}

void MemoryLink::SendText(std::string_view bytes) {
  if (!open_ || dropped_) return;
  sent_ += bytes;
}

std::string MemoryLink::TakeSent() {
  std::string out;
  // The swap empties sent_, so the next call returns only later bytes.
  out.swap(sent_);
  return out;
}

}  // namespace bourse::platform
