// Frames, fields and the facts a node's console tells.
#include "door/watch_protocol.h"

#include <algorithm>
#include <cstdio>

#include "platform/line_io.h"
#include "platform/os.h"
#include "platform/text.h"

namespace bourse::door {
namespace {

// A frame is one byte of kind, two bytes of payload length with the high byte first, then the
// payload.
constexpr size_t kHeader = 3;

// The kinds a reader accepts, whichever side sends them. A new FrameKind must be added here too,
// or HeaderBad breaks the stream at its first frame.
constexpr FrameKind kKinds[] = {
    FrameKind::Info,    FrameKind::Refused, FrameKind::Attached, FrameKind::Screen,
    FrameKind::Repaint, FrameKind::Shell,   FrameKind::Ended,    FrameKind::Watch,
    FrameKind::Keys,    FrameKind::Back,
};

bool KnownKind(char c) {
  return std::any_of(std::begin(kKinds), std::end(kKinds),
                     [c](FrameKind k) { return static_cast<char>(k) == c; });
}

// Applied to names and values, both when encoding and when decoding, so that a line break inside a
// value cannot start a field of its own.
std::string OneLine(std::string_view value) {
  return platform::ControlsAsQuestionMarks(value.substr(0, kMaxFieldLength));
}

// The payload's length in a frame's header.
size_t PayloadLength(std::string_view header) {
  // Without the casts a byte from 0x80 up would turn negative where char is signed. The bytes 0x01
  // 0x2C give 256 + 44 = 300.
  return (static_cast<size_t>(static_cast<unsigned char>(header[1])) << 8) |
         static_cast<unsigned char>(header[2]);
}

}  // namespace

std::string NodeSocketName(int node) {
  return std::to_string(node) + ".sock";
}

std::string NodeSocketPath(int node) {
  std::string path = kNodesFolder;
  path += '/';
  path += NodeSocketName(node);
  return path;
}

// The mask drops the file type bits of a mode, so 0100600 reads as "0600", and four octal digits
// always fit the buffer.
std::string HolderText(uid_t uid, unsigned mode) {
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", mode & 07777);
  return "belongs to " + platform::UserNameOf(uid) + " with mode " + octal;
}

// The reverse of NodeSocketName: "12.sock" gives 12, while ".sock", "07.sock" and "x.sock" give
// nothing.
std::optional<int> NodeOfSocketName(std::string_view name) {
  constexpr std::string_view kEnding = ".sock";
  if (name.size() <= kEnding.size() || !name.ends_with(kEnding)) return std::nullopt;
  const std::string_view digits = name.substr(0, name.size() - kEnding.size());
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;  // one name per node
  // Refuses a sign or a blank here, whatever WholeNumber would take.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return NodeNumber(digits);
}

std::optional<int> NodeNumber(std::string_view text) {
  const std::optional<int> node = platform::WholeNumber(text);
  if (!node || *node < 0 || *node > kHighestNode) return std::nullopt;
  return node;
}

std::string EncodeFrame(FrameKind kind, std::string_view payload) {
  // What exceeds the limit is dropped without a word; longer payloads go through EncodeFrames. The
  // limit must fit the two length bytes, so at most 65535.
  payload = payload.substr(0, kMaxDoorPayload);
  std::string out;
  out.reserve(kHeader + payload.size());
  out += static_cast<char>(kind);
  out += static_cast<char>((payload.size() >> 8) & 0xFF);
  out += static_cast<char>(payload.size() & 0xFF);
  out += payload;
  return out;
}

// Splits a long payload over several frames in order. The first is written even for an empty
// payload; one of twice the limit plus one byte gives one frame of kind first and two of kind
// rest.
std::string EncodeFrames(FrameKind first, FrameKind rest, std::string_view payload) {
  std::string out = EncodeFrame(first, payload);
  for (size_t at = kMaxDoorPayload; at < payload.size(); at += kMaxDoorPayload) {
    out += EncodeFrame(rest, payload.substr(at, kMaxDoorPayload));
  }
  return out;
}

// Judges the header as soon as its three bytes are there, so an oversized frame is refused without
// waiting for its payload. A shorter buffer is not yet bad.
bool FrameReader::HeaderBad() const {
  return buffer_.size() >= kHeader &&
         (!KnownKind(buffer_[0]) || PayloadLength(buffer_) > maxPayload_);
}

// Does one read. A broken stream is reported as Gone, just like a hang-up; after a hang-up,
// though, whole frames already buffered can still be taken with Next.
FrameReader::Intake FrameReader::FeedFrom(int fd) {
  uint8_t buf[kFeedChunk];
  size_t got = 0;
  switch (platform::ReadSome(fd, buf, sizeof buf, got)) {
    case platform::ReadResult::Data:
      Feed(std::string_view(reinterpret_cast<const char*>(buf), got));
      return broken_ ? Intake::Gone : Intake::Took;
    case platform::ReadResult::Nothing:
      return Intake::Empty;
    case platform::ReadResult::HungUp:
      return Intake::Gone;
  }
  return Intake::Gone;
}

void FrameReader::Feed(std::string_view bytes) {
  if (broken_) return;
  // The size is checked before appending, so the buffer never exceeds one full frame plus one
  // chunk. Callers must drain Next between feeds, or a healthy stream breaks too. Once broken, a
  // reader stays so.
  if (bytes.size() > kFeedChunk || buffer_.size() > kHeader + maxPayload_) {
    broken_ = true;
  } else {
    buffer_.append(bytes);
    broken_ = HeaderBad();
  }
  if (broken_) buffer_.clear();
}

std::optional<Frame> FrameReader::Next() {
  if (broken_ || buffer_.size() < kHeader) return std::nullopt;
  const size_t length = PayloadLength(buffer_);
  if (buffer_.size() < kHeader + length) return std::nullopt;
  Frame frame{static_cast<FrameKind>(buffer_[0]), buffer_.substr(kHeader, length)};
  buffer_.erase(0, kHeader + length);
  // Feed saw only the header at the front, and the erase may have brought another one there. The
  // good frame is still returned; the calls after it give nothing.
  if (HeaderBad()) {
    broken_ = true;
    buffer_.clear();
  }
  return frame;
}

std::string EncodeFields(const Fields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) out += OneLine(name) + "=" + OneLine(value) + "\n";
  return out;
}

Fields DecodeFields(std::string_view text) {
  Fields fields;
  while (!text.empty() && fields.size() < kMaxFields) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Splits at the first equals sign, so "a=b=c" gives the value "b=c"; a name must therefore
    // hold none. Lines without one are skipped.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    fields.emplace_back(OneLine(line.substr(0, eq)), OneLine(line.substr(eq + 1)));
  }
  return fields;
}

// The first of duplicate names wins, and a missing field reads the same as an empty one.
std::string FieldValue(const Fields& fields, std::string_view name) {
  for (const auto& [n, value] : fields) {
    if (n == name) return value;
  }
  return {};
}

std::string EncodeFacts(const NodeFacts& f) {
  return EncodeFields({{"version", std::to_string(f.version)},
                       {"node", std::to_string(f.node)},
                       {"caller", f.caller},
                       {"left", std::to_string(f.minutesLeft)},
                       {"arrived", f.arrived},
                       {"watcher", f.watcher},
                       {"terminal", f.watcherTerminal},
                       {"since", f.watchedSince}});
}

std::optional<NodeFacts> DecodeFacts(std::string_view text) {
  const Fields fields = DecodeFields(text);
  const std::optional<int> version = platform::WholeNumber(FieldValue(fields, "version"));
  const std::optional<int> node = platform::WholeNumber(FieldValue(fields, "node"));
  const std::optional<int> left = platform::WholeNumber(FieldValue(fields, "left"));
  // An empty version also compares unequal, so the dereferences below are sound. Missing text
  // fields are merely left empty.
  if (version != kProtocolVersion || !node || !left) return std::nullopt;
  return NodeFacts{.version = *version,
                   .node = *node,
                   .caller = FieldValue(fields, "caller"),
                   .minutesLeft = *left,
                   .arrived = FieldValue(fields, "arrived"),
                   .watcher = FieldValue(fields, "watcher"),
                   .watcherTerminal = FieldValue(fields, "terminal"),
                   .watchedSince = FieldValue(fields, "since")};
}

std::string EncodeWatchRequest(const WatchRequest& r) {
  return EncodeFields({{"utf8", r.utf8 ? "1" : "0"}, {"terminal", r.terminal}});
}

// Never fails: anything but "1" for utf8 counts as no.
WatchRequest DecodeWatchRequest(std::string_view text) {
  const Fields fields = DecodeFields(text);
  return {.utf8 = FieldValue(fields, "utf8") == "1", .terminal = FieldValue(fields, "terminal")};
}

}  // namespace bourse::door
