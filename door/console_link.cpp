// Connecting to a node's console and moving frames with time limits.
#include "door/console_link.h"

#include <poll.h>

#include <cerrno>

#include "platform/line_io.h"
#include "platform/retry.h"
#include "platform/unix_socket.h"

namespace bourse::door {
namespace {

using SteadyClock = std::chrono::steady_clock;

int MillisecondsUntil(SteadyClock::time_point end) {
  // Rounding up turns a remaining 0.4 ms into 1, so that poll does not spin on zero timeouts just
  // before the end. Once the end is past the result is 0, because a negative timeout would make
  // poll wait forever.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - SteadyClock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

ConsoleLink::Result ConsoleLink::Connect(const NodeSockets& sockets, int node) {
  platform::Connection c = sockets.Connect(node);
  switch (c.reach) {
    case platform::Reach::Connected: {
      // The peer's user is checked before a link exists, so no frame passes to or from a process
      // that the sockets do not trust; its uid goes back with the refusal.
      const std::optional<platform::PeerCredentials> peer = platform::PeerOf(c.fd.get());
      if (!peer) return {Reached::Failed, std::nullopt, errno};
      if (!sockets.Trusts(peer->uid)) return {Reached::NotTheDoor, std::nullopt, 0, peer->uid};
      return {Reached::Connected, ConsoleLink(std::move(c.fd)), 0};
    }
    case platform::Reach::NoListener:
      return {Reached::NoVisit, std::nullopt, c.error};
    case platform::Reach::Busy:
      return {Reached::Busy, std::nullopt, c.error};
    case platform::Reach::Failed:
      return {Reached::Failed, std::nullopt, c.error};
  }
  return {Reached::Failed, std::nullopt, 0};
}

std::optional<Frame> ConsoleLink::Receive(std::chrono::milliseconds limit) {
  // One end for the whole call: a frame that arrives in small pieces does not extend the limit.
  const auto end = SteadyClock::now() + limit;
  for (;;) {
    // Frames already read come first, since poll reports only bytes still in the socket.
    if (std::optional<Frame> frame = Next()) return frame;
    pollfd p{fd_.get(), POLLIN, 0};
    // The time left is worked out anew on each retry, so signals do not lengthen the wait.
    const int r = platform::RetryOnInterrupt([&] { return poll(&p, 1, MillisecondsUntil(end)); });
    // A timeout and a poll error look the same to the caller.
    if (r <= 0) return std::nullopt;
    // Read even on a hang-up: the door's last words come before its end.
    if (ReadChunk() == FrameReader::Intake::Gone) return Next();
  }
}

bool ConsoleLink::Send(FrameKind kind, std::string_view payload, std::chrono::milliseconds limit) {
  const auto end = SteadyClock::now() + limit;
  return platform::WriteAll(fd_.get(), true, EncodeFrame(kind, payload),
                            [end] { return SteadyClock::now() >= end; });
}

}  // namespace bourse::door
