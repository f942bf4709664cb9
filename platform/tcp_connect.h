// A connection the door makes to a board's port (a board that bridges its
// caller to the door over a local TCP connection, such as ENiGMA½'s
// socket doors).
#pragma once

#include <string>

#include "platform/fd.h"

namespace bourse::platform {

// Connects to host:port (a name or an address, IPv4 or IPv6), blocking until
// the connection is made or refused. Throws Failure naming `origin` (the
// setting) and the reason when no address of the host takes it.
UniqueFd ConnectTcp(const std::string& host, int port, const std::string& origin);

}  // namespace bourse::platform
