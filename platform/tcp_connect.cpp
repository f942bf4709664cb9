// getaddrinfo and connect, one address after the other.
#include "platform/tcp_connect.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/failure.h"
#include "platform/retry.h"

namespace bourse::platform {
namespace {

struct AddressListFree {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

[[noreturn]] void CannotConnect(const std::string& origin, const std::string& why, int err) {
  throw Failure(kDeviceUnavailable, "cannot connect to the caller's line (" + origin + "): " + why,
                err);
}

}  // namespace

UniqueFd ConnectTcp(const std::string& host, int port, const std::string& origin) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    CannotConnect(origin, gai_strerror(rc), 0);
  }
  std::unique_ptr<addrinfo, AddressListFree> list(found);
  int err = 0;
  for (addrinfo* a = list.get(); a != nullptr; a = a->ai_next) {
    UniqueFd fd(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (!fd.valid()) {
      err = errno;
      continue;
    }
    // A connect that a signal interrupts goes on in the background; the
    // descriptor then becomes writable when it is done, which the line's
    // first write waits for.
    if (RetryOnInterrupt([&] { return connect(fd.get(), a->ai_addr, a->ai_addrlen); }) == 0 ||
        errno == EINPROGRESS || errno == EALREADY) {
      return fd;
    }
    err = errno;
  }
  CannotConnect(origin, std::strerror(err), err);
}

}  // namespace bourse::platform
