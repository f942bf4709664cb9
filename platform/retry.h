// The one retry of an interrupted system call: a call that a signal handler
// cut short (EINTR) is made again; every other result is given back as it is,
// with errno as the call left it.
#pragma once

#include <cerrno>

namespace bourse::platform {

template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace bourse::platform
