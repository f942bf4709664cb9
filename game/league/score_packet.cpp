// Writing, signing, checking and reading score packets.
#include "game/league/score_packet.h"

#include <charconv>

#include "game/league/packet_signature.h"

namespace bourse::league {
namespace {

// Writes a score packet as lines of text closed by a signature, and reads one back. ReadPacket
// finds the signature by its fixed length at the end, checks it over the bytes before it, and only
// then lets ParseSigned take those apart. ParseSigned draws lines from Lines in the order
// FormatPacket writes them, and any line missing, out of place or malformed refuses the whole
// packet. The file name functions build a packet's name and recognise names of that shape.
constexpr std::string_view kVersionLine = "BOURSE-LEAGUE-PACKET 1";
constexpr std::string_view kSignatureField = "signature ";
constexpr std::string_view kFilePrefix = "bourse-";
constexpr std::string_view kFileSuffix = ".lsc";

// Twenty characters are enough for the largest 64-bit number, and from_chars reports a value too
// large for Number. "0" is taken but "007" is not, and a minus sign passes only for signed types.
template <typename Number>
std::optional<Number> DecimalOf(std::string_view text) {
  if (text.empty() || text.size() > 20 || text.front() == '+') return std::nullopt;
  if (text.size() > 1 && text[0] == '0') return std::nullopt;
  Number value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The lines of the signed part, each ended by LF; nothing when a line has no
// end or a stray CR or other control byte.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  bool AtEnd() const { return rest_.empty(); }
  std::optional<std::string_view> Next() {
    const size_t end = rest_.find('\n');
    // A last line without its LF counts as no line, so a text cut short is refused.
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    return line;
  }
  // The value of a line "<field> <value>".
  std::optional<std::string_view> Field(std::string_view field) {
    std::optional<std::string_view> line = Next();
    // The size test guards the index after it. The blank must follow the field directly, so a
    // longer word that merely begins with the field does not match.
    if (!line || line->size() <= field.size() || line->substr(0, field.size()) != field ||
        (*line)[field.size()] != ' ') {
      return std::nullopt;
    }
    return line->substr(field.size() + 1);
  }

 private:
  std::string_view rest_;
};

std::optional<LeagueEntry> EntryOf(std::string_view value) {
  // Only the first two blanks split: "1200 2026-06-08 Ann Lee" gives the score 1200, the date and
  // the name Ann Lee.
  const size_t blank1 = value.find(' ');
  if (blank1 == std::string_view::npos) return std::nullopt;
  const size_t blank2 = value.find(' ', blank1 + 1);
  if (blank2 == std::string_view::npos) return std::nullopt;
  std::optional<int32_t> score = DecimalOf<int32_t>(value.substr(0, blank1));
  std::optional<LeagueDate> date = ParseDate(value.substr(blank1 + 1, blank2 - blank1 - 1));
  std::string_view name = value.substr(blank2 + 1);
  if (!score || !date || !IsPacketName(name)) return std::nullopt;
  return LeagueEntry{std::string(name), *score, *date};
}

std::optional<ScorePacket> ParseSigned(std::string_view text) {
  Lines lines(text);
  ScorePacket p;
  // An empty result compares unequal to the version line, so an empty text is refused here as
  // well.
  if (lines.Next() != kVersionLine) return std::nullopt;
  // Each call uses up one line, so these five must stay in the order in which FormatPacket writes
  // them.
  std::optional<std::string_view> league = lines.Field("league");
  std::optional<std::string_view> from = lines.Field("from");
  std::optional<std::string_view> board = lines.Field("board");
  std::optional<std::string_view> week = lines.Field("week");
  std::optional<std::string_view> sequence = lines.Field("sequence");
  if (!league || !from || !board || !week || !sequence) return std::nullopt;
  std::optional<FtnAddress> address = ParseFtnAddress(*from);
  std::optional<LeagueDate> monday = ParseDate(*week);
  std::optional<uint64_t> seq = DecimalOf<uint64_t>(*sequence);
  // The week must be a Monday because standings are filed and looked up by that date; any other
  // day would open a week of its own.
  if (!IsPacketName(*league) || !address || !IsPacketName(*board) || !monday ||
      !IsMonday(*monday) || !seq) {
    return std::nullopt;
  }
  p.league = *league;
  p.from = *address;
  p.board = *board;
  p.week = *monday;
  p.sequence = *seq;
  while (!lines.AtEnd()) {
    std::optional<std::string_view> value = lines.Field("score");
    // One entry over the limit refuses the packet as a whole; the list is not cut down to fit.
    if (!value || p.entries.size() == kMaxPacketEntries) return std::nullopt;
    std::optional<LeagueEntry> entry = EntryOf(*value);
    if (!entry) return std::nullopt;
    p.entries.push_back(std::move(*entry));
  }
  return p;
}

}  // namespace

bool IsPacketName(std::string_view text) {
  // The length is counted in bytes, so a name in UTF-8 may have fewer characters than the limit.
  // The empty test also guards front and back below.
  if (text.empty() || text.size() > kMaxLeagueName) return false;
  if (text.front() == ' ' || text.back() == ' ') return false;
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and look like control characters;
    // the cast lets them pass. Refusing LF keeps a name from ending its line early.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

std::string FormatPacket(const ScorePacket& p, std::string_view key) {
  std::string text(kVersionLine);
  text += "\nleague " + p.league + "\nfrom " + AddressText(p.from) + "\nboard " + p.board +
          "\nweek " + DateText(p.week) + "\nsequence " + std::to_string(p.sequence) + "\n";
  for (const LeagueEntry& e : p.entries) {
    text += "score " + std::to_string(e.score) + " " + DateText(e.date) + " " + e.name + "\n";
  }
  // The signature is computed before the line is appended, so it covers everything up to and
  // including the LF before it, and not itself.
  text += std::string(kSignatureField) + SignBytes(key, text) + "\n";
  return text;
}

ReadPacketResult ReadPacket(std::string_view bytes, std::string_view key) {
  ReadPacketResult result;
  // The signature is the last line: "signature " and 64 hex digits, then LF.
  const size_t lineLength = kSignatureField.size() + 64 + 1;
  // The line is 10 + 64 + 1 = 75 bytes long. The size test comes first because the subtractions
  // after it would wrap around on a shorter text. The byte before the line, if there is one, must
  // be LF, so that "signature " really starts a line.
  if (bytes.size() < lineLength || bytes.back() != '\n' ||
      bytes.substr(bytes.size() - lineLength, kSignatureField.size()) != kSignatureField ||
      (bytes.size() > lineLength && bytes[bytes.size() - lineLength - 1] != '\n')) {
    result.fault = PacketFault::Unreadable;
    return result;
  }
  const std::string_view signedPart = bytes.substr(0, bytes.size() - lineLength);
  const std::string_view hex = bytes.substr(bytes.size() - 65, 64);
  // Checked before parsing, so a packet with a wrong signature is reported as Signature whatever
  // its lines hold.
  if (!SignatureMatches(key, signedPart, hex)) {
    result.fault = PacketFault::Signature;
    return result;
  }
  std::optional<ScorePacket> packet = ParseSigned(signedPart);
  // Reached with a signature that matches: the lines were signed with this key but do not form a
  // packet.
  if (!packet) {
    result.fault = PacketFault::Unreadable;
    return result;
  }
  result.packet = std::move(*packet);
  return result;
}

std::string PacketFileName(const FtnAddress& from, uint64_t sequence) {
  return std::string(kFilePrefix) + AddressFileTag(from) + "-" + std::to_string(sequence) +
         std::string(kFileSuffix);
}

bool IsPacketFileName(std::string_view name) {
  // The name must be longer than prefix and suffix together, so the two cannot overlap and
  // something is left between them.
  if (name.size() <= kFilePrefix.size() + kFileSuffix.size() || name.size() > 80 ||
      name.substr(0, kFilePrefix.size()) != kFilePrefix ||
      name.substr(name.size() - kFileSuffix.size()) != kFileSuffix) {
    return false;
  }
  const std::string_view middle =
      name.substr(kFilePrefix.size(), name.size() - kFilePrefix.size() - kFileSuffix.size());
  int numbers = 0;
  size_t start = 0;
  for (;;) {
    const size_t dash = middle.find('-', start);
    // At the last part dash is npos and the count is huge, which substr cuts to the end of the
    // text.
    const std::string_view part = middle.substr(start, dash - start);
    // An empty part, as between two dashes in a row, is no number and refuses the name.
    if (!DecimalOf<uint64_t>(part)) return false;
    ++numbers;
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  // "bourse-2-5020-1-0-77.lsc" has the five numbers 2, 5020, 1, 0 and 77 and passes; with one more
  // or one fewer it would not.
  return numbers == 5;
}

}  // namespace bourse::league
