// The mailer's BinkleyTerm Style Outbound: where a node's flow file and busy
// flag are, taking the busy flag as the mailers do (created exclusively,
// removed when done), and listing files in a flow file for the mailer to
// send and delete. A flow file is only ever written while its node's busy
// flag is ours.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/league/ftn_address.h"
#include "game/league/league_settings.h"

namespace bourse::league {

// Where a node's files lie in an outbound: the folder, and the file name
// without its extension.
struct BsoNode {
  std::string folder;  // the zone's outbound, or its .pnt folder for a point
  std::string base;    // "NNNNnnnn" (net and node in hex), or "0000pppp" for a point
};

// outbound is the folder of defaultZone; another zone's is its sibling
// outbound.ZZZ (the zone in three hex digits).
BsoNode NodeInOutbound(const std::string& outbound, int defaultZone, const FtnAddress& node);

std::string FlowFilePath(const BsoNode& node, Flavour flavour);
std::string BusyFlagPath(const BsoNode& node);

// A node's busy flag held for the object's life. Take fails (nothing) when
// another program holds it; a stale flag is the mailer's to clear.
class BusyFlag {
 public:
  static std::optional<BusyFlag> Take(const BsoNode& node);
  BusyFlag(BusyFlag&& other) noexcept;
  BusyFlag& operator=(BusyFlag&&) = delete;
  BusyFlag(const BusyFlag&) = delete;
  ~BusyFlag();

 private:
  explicit BusyFlag(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// The files (absolute paths) that none of the node's flow files, of any
// flavour, lists yet. Reading needs no busy flag: nothing is written.
std::vector<std::string> UnlistedFiles(const BsoNode& node, const std::vector<std::string>& files);

// Under the node's busy flag: adds each file (an absolute path) not yet
// listed to the flow file, each on a line of its own prefixed "^" so the
// mailer deletes the file once it is sent. The flow file is replaced whole.
// Returns how many lines were added.
size_t ListInFlowFile(const BusyFlag& held, const std::string& flowFile,
                      const std::vector<std::string>& files);

}  // namespace bourse::league
