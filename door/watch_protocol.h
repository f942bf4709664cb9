// What a node's console and its clients (`bourse WATCH`, `bourse WHO`) say to
// each other over the node's socket, and where the sockets are. A message is
// a frame: one byte of kind, two bytes of length (high byte first) and that
// many bytes. Texts inside frames are `name=value` lines.
//
// The door greets every client with Info. A watcher asks with Watch and is
// answered with Attached (then Screen and Repaint frames, Shell, Ended) or
// Refused; it sends Keys and, after a Shell, Back. A client that only asks
// (WHO) reads the Info and goes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bourse::door {

// The folder of the nodes' sockets in the game folder, a node's socket's
// name there, and its path from the game folder.
inline constexpr const char* kNodesFolder = "nodes";
std::string NodeSocketName(int node);
std::string NodeSocketPath(int node);
// Who holds the nodes' folder, for the sysop: "belongs to bbs with mode 0700".
std::string HolderText(uid_t uid, unsigned mode);
// The node of a socket's file name ("3.sock"); nullopt for any other name.
std::optional<int> NodeOfSocketName(std::string_view name);
// Node numbers a console is offered for (the drop files' 16-bit field, not below 0).
inline constexpr int kHighestNode = 32767;
// A node number as the whole of a decimal text, 0 to kHighestNode; nullopt
// for anything else.
std::optional<int> NodeNumber(std::string_view text);

inline constexpr int kProtocolVersion = 1;

enum class FrameKind : char {
  // door to client
  Info = 'I',      // the node's facts (NodeFacts)
  Refused = 'R',   // a text for the client's user; the door closes next
  Attached = 'A',  // the watcher is attached (NodeFacts)
  Screen = 'S',    // screen bytes, the renderer's changes
  Repaint = 'P',   // screen bytes that start a whole repaint
  Shell = 'H',     // run the sysop's shell in your terminal and say Back
  Ended = 'E',     // the visit has ended
  // client to door
  Watch = 'W',  // attach me (WatchRequest)
  Keys = 'K',   // the bytes the watcher's keys sent
  Back = 'B',   // the shell has ended
};

struct Frame {
  FrameKind kind;
  std::string payload;
};

// The longest payloads: the door's frames carry screens, a client's only
// keys and short texts.
inline constexpr size_t kMaxDoorPayload = 16384;
inline constexpr size_t kMaxClientPayload = 512;

// The bytes of a frame; payloads longer than kMaxDoorPayload are cut.
std::string EncodeFrame(FrameKind kind, std::string_view payload);
// A payload cut into frames of at most kMaxDoorPayload bytes, the first of
// kind `first` and the rest of kind `rest`.
std::string EncodeFrames(FrameKind first, FrameKind rest, std::string_view payload);

// Takes in bytes and hands out whole frames. Feed takes at most kFeedChunk
// bytes at a time, and every whole frame is to be taken out before the next
// Feed, so a reader holds at most a frame and a chunk. A frame longer than
// the reader's limit, a kind not known or a chunk too long marks the stream
// broken; nothing more comes out of it then.
class FrameReader {
 public:
  static constexpr size_t kFeedChunk = 4096;
  explicit FrameReader(size_t maxPayload) : maxPayload_(maxPayload) {}
  void Feed(std::string_view bytes);
  // What one read of a non-blocking descriptor gave: bytes taken in,
  // nothing there now, or the peer gone (a hang-up, or frames that break
  // the protocol).
  enum class Intake { Took, Empty, Gone };
  // Reads at most kFeedChunk bytes from fd and feeds them.
  Intake FeedFrom(int fd);
  std::optional<Frame> Next();
  bool broken() const { return broken_; }

 private:
  bool HeaderBad() const;
  size_t maxPayload_;
  std::string buffer_;
  bool broken_ = false;
};

// `name=value` lines. Values are kept to one line of printable bytes
// (control bytes become '?') and at most kMaxFieldLength bytes.
inline constexpr size_t kMaxFieldLength = 80;
using Fields = std::vector<std::pair<std::string, std::string>>;
std::string EncodeFields(const Fields& fields);
// At most kMaxFields fields; a line without '=' is skipped.
inline constexpr size_t kMaxFields = 16;
Fields DecodeFields(std::string_view text);
// The value of a field, empty when it is missing.
std::string FieldValue(const Fields& fields, std::string_view name);

// What a node's console tells of the visit.
struct NodeFacts {
  int version = kProtocolVersion;
  int node = 0;
  std::string caller;
  int minutesLeft = 0;
  std::string arrived;  // HH:MM, when the visit began
  // The watcher attached, if any: login name, terminal, since HH:MM.
  std::string watcher;
  std::string watcherTerminal;
  std::string watchedSince;
};
std::string EncodeFacts(const NodeFacts& facts);
// nullopt when the text is no facts of this protocol's version.
std::optional<NodeFacts> DecodeFacts(std::string_view text);

// What a watcher tells of itself when it asks to attach.
struct WatchRequest {
  bool utf8 = false;     // its terminal shows UTF-8
  std::string terminal;  // its terminal's name (/dev/pts/3)
};
std::string EncodeWatchRequest(const WatchRequest& request);
WatchRequest DecodeWatchRequest(std::string_view text);

}  // namespace bourse::door
