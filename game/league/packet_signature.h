// The signature of a score packet: HMAC-SHA256 of its bytes under the
// league's shared key (libsodium), written as 64 lower-case hex digits and
// checked in constant time.
#pragma once

#include <string>
#include <string_view>

namespace bourse::league {

// The signature of bytes under key, as hex.
std::string SignBytes(std::string_view key, std::string_view bytes);

// Whether hex is the signature of bytes under key; the comparison takes the
// same time wherever the two differ.
bool SignatureMatches(std::string_view key, std::string_view bytes, std::string_view hex);

// A new league key: 32 random bytes from the system's generator, as hex.
std::string NewLeagueKey();

}  // namespace bourse::league
