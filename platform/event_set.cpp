// The epoll instance behind an EventSet.
#include "platform/event_set.h"

#include <sys/epoll.h>

#include <array>

#include "platform/retry.h"

namespace bourse::platform {
namespace {

// Wraps one epoll instance whose members are identified by their descriptor number alone. Add and
// Change go through Control, which turns an Interest into an event mask; ReadyNow turns reported
// masks back into Readiness flags.
uint32_t EventsOf(Interest interest) {
  switch (interest) {
    case Interest::Read:
      // EPOLLRDHUP must be requested to be reported, whereas EPOLLHUP and EPOLLERR always are.
      return EPOLLIN | EPOLLRDHUP;
    case Interest::ReadAndWrite:
      return EPOLLIN | EPOLLRDHUP | EPOLLOUT;
  }
  return EPOLLIN;
}

bool Control(int epoll, int op, int fd, Interest interest) {
  epoll_event e{};
  e.events = EventsOf(interest);
  e.data.fd = fd;
  return epoll_ctl(epoll, op, fd, &e) == 0;
}

}  // namespace

EventSet::EventSet() : epoll_(epoll_create1(EPOLL_CLOEXEC)) {}

bool EventSet::Add(int fd, Interest interest) {
  return valid() && fd >= 0 && Control(epoll_.get(), EPOLL_CTL_ADD, fd, interest);
}

bool EventSet::Change(int fd, Interest interest) {
  return valid() && fd >= 0 && Control(epoll_.get(), EPOLL_CTL_MOD, fd, interest);
}

void EventSet::Remove(int fd) {
  if (valid() && fd >= 0) epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, fd, nullptr);
}

std::vector<Readiness> EventSet::ReadyNow() const {
  if (!valid()) return {};
  std::array<epoll_event, kMostReady> events{};
  // The timeout of 0 keeps this from blocking. On failure n is -1, so the loop is skipped and the
  // result is empty, just as when no member is ready.
  const int n =
      RetryOnInterrupt([&] { return epoll_wait(epoll_.get(), events.data(), kMostReady, 0); });
  std::vector<Readiness> ready;
  for (int i = 0; i < n; ++i) {
    const uint32_t e = events[static_cast<size_t>(i)].events;
    ready.push_back({.fd = events[static_cast<size_t>(i)].data.fd,
                     .readable = (e & EPOLLIN) != 0,
                     .writable = (e & EPOLLOUT) != 0,
                     .hungUp = (e & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) != 0});
  }
  return ready;
}

}  // namespace bourse::platform
