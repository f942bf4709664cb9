// A board's address on a FidoNet-technology network: zone:net/node, or
// zone:net/node.point for a point, as league.cfg and the score packets write it.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace bourse::league {

struct FtnAddress {
  int zone = 0;   // 1 to 4095 (its outbound folder's suffix has three hex digits)
  int net = 0;    // 0 to 65535
  int node = 0;   // 0 to 65535
  int point = 0;  // 0 to 65535; 0 for the node itself

  auto operator<=>(const FtnAddress&) const = default;
};

// Reads "zone:net/node" or "zone:net/node.point"; nothing when the text is
// anything else (a domain, blanks, a number out of range).
std::optional<FtnAddress> ParseFtnAddress(std::string_view text);

// "2:5020/999" or "2:5020/999.1".
std::string AddressText(const FtnAddress& address);

// The address as a file-name part: "2-5020-999-0".
std::string AddressFileTag(const FtnAddress& address);

}  // namespace bourse::league
