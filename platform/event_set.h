// A set of descriptors behind one descriptor (an epoll instance): the set's
// own descriptor is readable while any member is ready, so a whole group of
// sockets costs a poll loop one descriptor. Level-triggered: a member stays
// ready until what made it ready is taken, and a member that asks to be told
// when it can write must stop asking once it has nothing left to send.
#pragma once

#include <vector>

#include "platform/fd.h"

namespace bourse::platform {

// What a member wants to hear of.
enum class Interest { Read, ReadAndWrite };

// What a member is ready for. `hungUp` covers a peer that closed, an error on
// the descriptor and a descriptor no longer open: the member must leave.
struct Readiness {
  int fd = -1;
  bool readable = false;
  bool writable = false;
  bool hungUp = false;
};

class EventSet {
 public:
  EventSet();  // valid() is false when the kernel gave no epoll instance
  bool valid() const { return epoll_.valid(); }
  // The descriptor to poll: readable while a member is ready.
  int fd() const { return epoll_.get(); }

  bool Add(int fd, Interest interest);
  bool Change(int fd, Interest interest);
  void Remove(int fd);
  // The members ready now, without waiting; at most kMostReady of them.
  static constexpr int kMostReady = 16;
  std::vector<Readiness> ReadyNow() const;

 private:
  UniqueFd epoll_;
};

}  // namespace bourse::platform
