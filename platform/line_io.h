// What the caller's lines share: the bounded receive buffer, the descriptor's
// non-blocking mode owner, and moving bytes through a non-blocking descriptor
// with "nothing now" told apart from a hang-up (the sysop's terminal is
// written the same way).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/fd.h"

namespace bourse::platform {

// Bytes received from the caller and not yet read. Holds at most
// kReceiveCapacity bytes; what arrives beyond that is dropped, as a UART
// overruns when nobody reads it.
class ReceiveBuffer {
 public:
  static constexpr size_t kReceiveCapacity = 4096;
  void Push(uint8_t byte);
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  bool full() const { return count_ == kReceiveCapacity; }
  // The oldest byte; the buffer must not be empty.
  uint8_t Take();
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<uint8_t, kReceiveCapacity> ring_{};
  size_t head_ = 0;
  size_t count_ = 0;
};

// Puts a descriptor into non-blocking mode for its lifetime and gives it its
// own flags back when it goes. Move-only.
class NonBlockingMode {
 public:
  NonBlockingMode() = default;
  explicit NonBlockingMode(int fd);
  NonBlockingMode(NonBlockingMode&& other) noexcept;
  NonBlockingMode& operator=(NonBlockingMode&& other) noexcept;
  NonBlockingMode(const NonBlockingMode&) = delete;
  NonBlockingMode& operator=(const NonBlockingMode&) = delete;
  ~NonBlockingMode() { Restore(); }
  // The descriptor is non-blocking now (false: it could not be made so).
  bool active() const { return fd_ >= 0; }

 private:
  void Restore();
  int fd_ = -1;
  int savedFlags_ = -1;
};

// A terminal the program was started with, opened anew through /proc,
// non-blocking: a descriptor of the program's own, whose mode never reaches
// the open file it shares with the board or the shell. Invalid when the
// system refuses it (a terminal of another user's) or it is no terminal.
UniqueFd OpenTerminalAnew(int fd);

enum class ReadResult { Data, Nothing, HungUp };

// One read of at most `capacity` bytes from a non-blocking descriptor. Data:
// `got` bytes were read. Nothing: none there now. HungUp: end of file or an
// error other than "try again" (EIO, ECONNRESET, ...). Retries on EINTR.
ReadResult ReadSome(int fd, uint8_t* into, size_t capacity, size_t& got);

// How a read of what a descriptor holds ended. Drained: nothing more is
// there now; Limit: `limit` bytes were read and more may wait; HungUp: end
// of file or an error.
enum class Intake { Drained, Limit, HungUp };

// Reads what the non-blocking descriptor holds now, at most about `limit`
// bytes, in chunks, handing each byte to `take`. A read that brings fewer
// bytes than it asked for has taken all there was: no read follows it to
// find nothing. A hang-up behind those bytes leaves the descriptor readable,
// so the next wait wakes for it at once.
template <typename Take>
Intake ReadWhatIsThere(int fd, size_t limit, Take&& take) {
  uint8_t chunk[1024];
  for (size_t total = 0; total < limit;) {
    size_t got = 0;
    const ReadResult r = ReadSome(fd, chunk, sizeof chunk, got);
    if (r == ReadResult::HungUp) return Intake::HungUp;
    if (r == ReadResult::Nothing) return Intake::Drained;
    for (size_t i = 0; i < got; ++i) take(chunk[i]);
    if (got < sizeof chunk) return Intake::Drained;
    total += got;
  }
  return Intake::Limit;
}

// How long a blocked send waits for the caller to take a byte before the
// line counts as lost, until the door says otherwise (SetSendPatience).
inline constexpr std::chrono::milliseconds kDefaultSendPatience = std::chrono::minutes(5);

// Writes every byte to a non-blocking descriptor, waiting in poll() on
// POLLOUT while it can take no more. Between waits (at least every second,
// and after every signal) `lost` is asked whether the carrier went; the write
// stops early when it did, when the descriptor hangs up, and when no byte has
// gone out for `patience` (a caller who stopped reading). Sockets are written
// with MSG_NOSIGNAL. True when everything went out.
bool WriteAll(int fd, bool socket, std::string_view bytes, const std::function<bool()>& lost,
              std::chrono::milliseconds patience = kDefaultSendPatience);

// True when fd is an open socket.
bool IsSocket(int fd);

// A TCP socket sends each write at once instead of holding a small one back
// until the caller's side has acknowledged the last (TCP_NODELAY): a prompt
// written in several pieces then arrives whole without waiting for the
// caller's delayed acknowledgement. Other descriptors are left as they are.
void SendSegmentsAtOnce(int fd);

}  // namespace bourse::platform
