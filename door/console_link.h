// The client's end of a node's console socket (`bourse WATCH`, `bourse WHO`):
// connecting to a node, only to a listener that may speak for it, and frames
// in and out with time limits, so that a node that does not answer never
// holds a client for good.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "door/node_sockets.h"
#include "door/watch_protocol.h"
#include "platform/fd.h"

namespace bourse::door {

class ConsoleLink {
 public:
  // NoVisit: no socket for the node, or one left by a visit that died.
  // NotTheDoor: its listener runs as a user the sockets' folder does not
  // trust (the connection is closed at once, before a byte is read).
  enum class Reached { Connected, NoVisit, Busy, NotTheDoor, Failed };
  struct Result;
  static Result Connect(const NodeSockets& sockets, int node);

  int fd() const { return fd_.get(); }

  // Reads what waits from the door: frames to take with Next, nothing yet,
  // or the end (the door closed, or broke the protocol).
  FrameReader::Intake ReadChunk() { return in_.FeedFrom(fd_.get()); }
  std::optional<Frame> Next() { return in_.Next(); }
  // The next frame within `limit`; nullopt at the end or when the time is up.
  std::optional<Frame> Receive(std::chrono::milliseconds limit);
  // Sends a frame, waiting at most `limit` while the door takes nothing;
  // false when it could not go out.
  bool Send(FrameKind kind, std::string_view payload,
            std::chrono::milliseconds limit = std::chrono::seconds(2));

 private:
  explicit ConsoleLink(platform::UniqueFd fd) : fd_(std::move(fd)) {}
  platform::UniqueFd fd_;
  FrameReader in_{kMaxDoorPayload};
};

struct ConsoleLink::Result {
  Reached reached = Reached::Failed;
  std::optional<ConsoleLink> link;
  int error = 0;       // errno of a failure
  uid_t listener = 0;  // the listener's user, when NotTheDoor
};

}  // namespace bourse::door
