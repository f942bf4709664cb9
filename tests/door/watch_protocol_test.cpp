// The console's protocol: frames whole however the bytes arrive, broken
// streams, one-line fields, the facts and the socket names.
#include "door/watch_protocol.h"

#include <gtest/gtest.h>

namespace bourse::door {
namespace {

TEST(WatchProtocol, FramesComeOutWholeHoweverTheBytesArrive) {
  // Ten bytes more than one frame may carry, so EncodeFrames has to split the payload: the first
  // part goes out as Repaint and the rest as Screen.
  const std::string big(kMaxDoorPayload + 10, 'x');
  const std::string bytes = EncodeFrame(FrameKind::Keys, "\x1b[A") +
                            EncodeFrame(FrameKind::Back, "") +
                            EncodeFrames(FrameKind::Repaint, FrameKind::Screen, big);
  // Steps of one and five bytes cut frames at arbitrary places, so the reader must keep a partial
  // frame between feeds; the last step is the largest chunk Feed accepts.
  for (size_t step : {size_t{1}, size_t{5}, FrameReader::kFeedChunk}) {
    FrameReader reader(kMaxDoorPayload);
    std::vector<Frame> frames;
    for (size_t at = 0; at < bytes.size(); at += step) {
      reader.Feed(std::string_view(bytes).substr(at, step));
      while (std::optional<Frame> f = reader.Next()) frames.push_back(*f);
    }
    ASSERT_FALSE(reader.broken()) << "step " << step;
    // Keys, the empty Back, and the two parts of the long payload. Back has no payload, yet it
    // must still come out as a frame.
    ASSERT_EQ(frames.size(), 4u) << "step " << step;
    EXPECT_EQ(frames[0].kind, FrameKind::Keys);
    EXPECT_EQ(frames[0].payload, "\x1b[A");
    EXPECT_EQ(frames[1].kind, FrameKind::Back);
    EXPECT_EQ(frames[2].kind, FrameKind::Repaint);
    EXPECT_EQ(frames[3].kind, FrameKind::Screen);
    EXPECT_EQ(frames[2].payload + frames[3].payload, big);
  }
}

TEST(WatchProtocol, AStreamThatBreaksTheRulesIsBrokenForGood) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The second text gives its length because a plain C string would end at the first NUL and lose
  // the two bytes after the Z.
  const Case cases[] = {
      {"a frame past the reader's limit", EncodeFrame(FrameKind::Keys, std::string(600, 'k'))},
      {"a kind not known", std::string("Z\0\0", 3)},
      {"a chunk too long", std::string(FrameReader::kFeedChunk + 1, 'K')},
  };
  for (const Case& c : cases) {
    FrameReader reader(kMaxClientPayload);
    reader.Feed(c.bytes.substr(0, FrameReader::kFeedChunk + 1));
    EXPECT_EQ(reader.Next(), std::nullopt) << c.what;
    EXPECT_TRUE(reader.broken()) << c.what;
    // A well-formed frame after the break must not revive the reader: once the stream has broken,
    // it can't be known where a frame starts.
    reader.Feed(EncodeFrame(FrameKind::Back, ""));
    EXPECT_EQ(reader.Next(), std::nullopt) << c.what << ": nothing more comes out";
  }
}

TEST(WatchProtocol, FieldsStayOneBoundedLineOfPrintableBytes) {
  // The escape and the line feed each become a question mark, so the forged name stays inside the
  // caller's value instead of starting a field of its own. That is why looking up "name" below
  // gives an empty text.
  const Fields fields = DecodeFields(
      EncodeFields({{"caller", "EVIL\x1b[2J\nname=forged"}, {"long", std::string(200, 'a')}}));
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(FieldValue(fields, "caller"), "EVIL?[2J?name=forged");
  EXPECT_EQ(FieldValue(fields, "long").size(), kMaxFieldLength);
  EXPECT_EQ(FieldValue(fields, "name"), "");
  // A hundred different names, f0 to f99, so the count is cut by the limit and not by repeated
  // names.
  std::string many;
  for (int i = 0; i < 100; ++i) {
    many += 'f';
    many += std::to_string(i);
    many += "=v\n";
  }
  EXPECT_EQ(DecodeFields(many).size(), kMaxFields);
}

TEST(WatchProtocol, FactsOfThisVersionOnly) {
  NodeFacts f;
  f.node = 3;
  f.caller = "JOHN SMITH";
  f.minutesLeft = 58;
  f.arrived = "14:05";
  f.watcher = "jane";
  f.watcherTerminal = "/dev/pts/3";
  f.watchedSince = "14:07";
  const std::optional<NodeFacts> back = DecodeFacts(EncodeFacts(f));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->node, 3);
  EXPECT_EQ(back->caller, "JOHN SMITH");
  EXPECT_EQ(back->minutesLeft, 58);
  EXPECT_EQ(back->arrived, "14:05");
  EXPECT_EQ(back->watcher, "jane");
  EXPECT_EQ(back->watcherTerminal, "/dev/pts/3");
  EXPECT_EQ(back->watchedSince, "14:07");

  f.version = kProtocolVersion + 1;
  EXPECT_EQ(DecodeFacts(EncodeFacts(f)), std::nullopt);
  // The version is written out here, so it must match kProtocolVersion for the bad node number to
  // be what is refused.
  EXPECT_EQ(DecodeFacts("version=1\nnode=x\nleft=3\n"), std::nullopt);
  const WatchRequest r =
      DecodeWatchRequest(EncodeWatchRequest({.utf8 = true, .terminal = "/dev/pts/9"}));
  EXPECT_TRUE(r.utf8);
  EXPECT_EQ(r.terminal, "/dev/pts/9");
}

TEST(WatchProtocol, SocketNamesOfNodes) {
  EXPECT_EQ(NodeSocketPath(3), "nodes/3.sock");
  // Each node has one name, the one NodeSocketPath writes: 03.sock is refused though 3.sock is
  // node 3, and so are names with anything before or after that form.
  const struct {
    const char* name;
    std::optional<int> node;
  } cases[] = {{"3.sock", 3},
               {"0.sock", 0},
               {"32767.sock", 32767},
               {"32768.sock", {}},
               {"03.sock", {}},
               {".sock", {}},
               {"3.sock.1234", {}},
               {".3.sock.1234", {}},
               {"-1.sock", {}},
               {"3x.sock", {}},
               {"3", {}}};
  for (const auto& c : cases) EXPECT_EQ(NodeOfSocketName(c.name), c.node) << c.name;
}

TEST(WatchProtocol, NodeNumbersAreWholeDecimalTextsInTheNodesRange) {
  // Unlike in socket names, leading zeros are allowed: 007 is 7. Signs, spaces and trailing
  // letters are refused, and the eleven-digit number must be refused rather than wrap into the
  // range.
  const struct {
    const char* text;
    std::optional<int> node;
  } cases[] = {{"0", 0},      {"7", 7},   {"007", 7}, {"32767", 32767},
               {"32768", {}}, {"-1", {}}, {"", {}},   {" 3", {}},
               {"3 ", {}},    {"3x", {}}, {"+3", {}}, {"99999999999", {}}};
  for (const auto& c : cases) EXPECT_EQ(NodeNumber(c.text), c.node) << '"' << c.text << '"';
}

}  // namespace
}  // namespace bourse::door
