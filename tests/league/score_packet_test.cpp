// Score packets: what a signed packet carries back, and every way a packet
// that was not made by a key holder, or not made whole, is turned away.
#include "game/league/score_packet.h"

#include <gtest/gtest.h>

#include "game/league/packet_signature.h"
#include "league_test_support.h"

namespace bourse::league {
namespace {

using leaguetest::Addr;
using leaguetest::kKey;

// The packet the tests start from, with a point in the sender's address, a negative score, and an
// apostrophe and a byte outside ASCII in a name. The refusal cases search for its text, such as
// 1234567, so both change together.
ScorePacket Sample() {
  ScorePacket p;
  p.league = "Test League";
  p.from = Addr("21:1/102.7");
  p.board = "The Stock Exchange BBS";
  p.week = *ParseDate("2026-12-21");
  p.sequence = 1797835927;
  // The second name's literal is split after \x8e because a hex escape takes in every hex digit
  // after it, and the d of dric is one.
  p.entries = {{"Jane Doe", 1234567, *ParseDate("2026-12-22")},
               {"\x8e"
                "dric O'Neil",
                -20, *ParseDate("2026-12-23")}};
  return p;
}

TEST(ScorePacketTest, ASignedPacketReadsBackWhole) {
  const std::string bytes = FormatPacket(Sample(), kKey);
  EXPECT_LE(bytes.size(), kMaxPacketBytes);
  const ReadPacketResult read = ReadPacket(bytes, kKey);
  ASSERT_EQ(read.fault, PacketFault::None);
  const ScorePacket& p = read.packet;
  EXPECT_EQ(p.league, "Test League");
  EXPECT_EQ(p.from, Addr("21:1/102.7"));
  EXPECT_EQ(p.board, "The Stock Exchange BBS");
  EXPECT_EQ(DateText(p.week), "2026-12-21");
  EXPECT_EQ(p.sequence, 1797835927u);
  EXPECT_EQ(p.entries, Sample().entries);
}

TEST(ScorePacketTest, ATenEntryPacketOfLongNamesStaysSmall) {
  ScorePacket p = Sample();
  p.league = p.board = std::string(kMaxLeagueName, 'L');
  // Names at their limit and the lowest 32-bit score, 11 characters with its sign. It is written
  // as -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
  p.entries.assign(kMaxPacketEntries,
                   {std::string(kMaxLeagueName, 'N'), -2147483647 - 1, *ParseDate("2026-12-22")});
  const std::string bytes = FormatPacket(p, kKey);
  EXPECT_LT(bytes.size(), 1024u);
  EXPECT_EQ(ReadPacket(bytes, kKey).fault, PacketFault::None);
}

// Re-signs a packet's signed part after changing it, as a key holder would.
std::string Resigned(std::string bytes, const std::string& from, const std::string& to) {
  // The signature covers everything before its own line. The search runs from the end, so the same
  // word in a name would not be taken for it.
  const size_t cut = bytes.rfind("signature ");
  std::string body = bytes.substr(0, cut);
  // Only the first match changes: 2026-12-22 is Jane Doe's date, as the week line holds
  // 2026-12-21. A text that is not found makes replace throw std::out_of_range, so a case cannot
  // go on unchanged.
  body.replace(body.find(from), from.size(), to);
  // The new signature fits the changed lines, so a refusal has to come from what they say.
  return body + "signature " + SignBytes(kKey, body) + "\n";
}

TEST(ScorePacketTest, PacketsNotWholeOrNotSignedWithTheKeyAreRefused) {
  const std::string good = FormatPacket(Sample(), kKey);
  std::string oneByte = good;
  // 1234567 becomes 9234567, still a well-formed score in range, so the signature alone gives the
  // change away.
  oneByte[good.find("1234567")] = '9';
  std::string badHex = good;
  // The last byte is the LF and the one before it the last hex digit. Swapping in 0 or 1 leaves a
  // hex digit that is bound to differ.
  badHex[good.size() - 2] = badHex[good.size() - 2] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::string bytes;
    PacketFault fault;
  };
  // Signature is the fault of a packet whose lines are whole but do not fit the key, Unreadable
  // that of one whose form or values break the rules, even when its signature fits.
  const Case cases[] = {
      {"one byte of a score altered", oneByte, PacketFault::Signature},
      {"signed with another key", FormatPacket(Sample(), "another-key-entirely-0"),
       PacketFault::Signature},
      {"one hex digit of the signature altered", badHex, PacketFault::Signature},
      {"cut short", good.substr(0, good.size() / 2), PacketFault::Unreadable},
      {"cut before the last LF", good.substr(0, good.size() - 1), PacketFault::Unreadable},
      {"no signature line", good.substr(0, good.rfind("signature ")), PacketFault::Unreadable},
      {"a line after the signature", good + "score 1 2026-12-22 X\n", PacketFault::Unreadable},
      {"empty", "", PacketFault::Unreadable},
      {"another version", Resigned(good, "PACKET 1", "PACKET 2"), PacketFault::Unreadable},
      {"a control byte in a name", Resigned(good, "Jane Doe", "Jane\x1b[2JDoe"),
       PacketFault::Unreadable},
      {"a CR in the lines", Resigned(good, "league Test League\n", "league Test League\r\n"),
       PacketFault::Unreadable},
      {"a week that is no Monday", Resigned(good, "week 2026-12-21", "week 2026-12-22"),
       PacketFault::Unreadable},
      {"a date that does not exist", Resigned(good, "2026-12-22", "2026-02-30"),
       PacketFault::Unreadable},
      {"a score out of range", Resigned(good, "1234567", "99999999999"), PacketFault::Unreadable},
      {"an address with a domain", Resigned(good, "21:1/102.7", "21:1/102.7@fidonet"),
       PacketFault::Unreadable},
      {"eleven scores", Resigned(good, "score -20", std::string(9 * 26, 'x')),
       PacketFault::Unreadable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPacket(c.bytes, kKey).fault, c.fault) << c.what;
  }
  // Eleven real score lines, signed: more than a top ten.
  ScorePacket eleven = Sample();
  // Each line is good by itself, so it is the count that gets the packet refused. FormatPacket
  // writes and signs the eleventh all the same; ReadPacket keeps the limit.
  eleven.entries.assign(kMaxPacketEntries + 1, Sample().entries[0]);
  EXPECT_EQ(ReadPacket(FormatPacket(eleven, kKey), kKey).fault, PacketFault::Unreadable);
}

TEST(ScorePacketTest, FileNamesAreUniqueToSenderAndSequenceAndRecognised) {
  EXPECT_EQ(PacketFileName(Addr("21:1/102.7"), 42), "bourse-21-1-102-7-42.lsc");
  // Without the hyphens and the points both would run together as 2111021.
  EXPECT_NE(PacketFileName(Addr("21:1/10"), 21), PacketFileName(Addr("21:1/102"), 1));
  for (const char* name : {"bourse-21-1-102-7-42.lsc", "bourse-1-0-0-0-0.lsc"}) {
    EXPECT_TRUE(IsPacketFileName(name)) << name;
  }
  // A name needs all five numbers, the point included, in the one spelling PacketFileName gives:
  // were leading zeros let through, 042 and 42 would name the same sequence.
  for (const char* name :
       {"bourse-21-1-102-42.lsc", "bourse-21-1-102-7-42.lsc.tmp", "../bourse-21-1-102-7-42.lsc",
        "bourse-21-1-102-7-4/2.lsc", "bourse-21-1-102-7--42.lsc", "bourse-21-1-102-7-042.lsc",
        "00010065.flo", "BOURSE-21-1-102-7-42.LSC", "bourse-.lsc"}) {
    EXPECT_FALSE(IsPacketFileName(name)) << name;
  }
}

TEST(ScorePacketTest, SignaturesAreHmacSha256) {
  // RFC 4231, test case 2.
  EXPECT_EQ(SignBytes("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_TRUE(SignatureMatches("Jefe", "what do ya want for nothing?",
                               "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
  EXPECT_FALSE(SignatureMatches("Jefe", "what do ya want for nothing?", "5bdc"));
  EXPECT_NE(NewLeagueKey(), NewLeagueKey());
  EXPECT_EQ(NewLeagueKey().size(), 64u);
}

TEST(FtnAddressTest, AddressesReadAndWrite) {
  // A point of 0 is left out when written, so 21:1/100.0 comes back as 21:1/100.
  const std::pair<const char*, const char*> good[] = {
      {"2:5020/999", "2:5020/999"},
      {"2:5020/999.1", "2:5020/999.1"},
      {"21:1/100.0", "21:1/100"},
      {"4095:65535/65535.65535", "4095:65535/65535.65535"}};
  for (const auto& [text, back] : good) {
    ASSERT_TRUE(ParseFtnAddress(text)) << text;
    EXPECT_EQ(AddressText(*ParseFtnAddress(text)), back);
  }
  for (const char* text : {"", "2:5020", "0:1/1", "4096:1/1", "2:65536/1", "2:1/1.", " 2:1/1",
                           "2:1/1@fidonet", "2:-1/1", "2:1/1/1", "02:1/100000"}) {
    EXPECT_FALSE(ParseFtnAddress(text)) << text;
  }
}

TEST(LeagueWeekTest, EveryDayBelongsToTheMondayOnOrBeforeIt) {
  // Sunday the 27th goes back six days and Monday the 28th stays. 2024-03-03 passes a leap day on
  // its way to 2024-02-26, and 1970-01-01 ends before the epoch, where a count of days turns
  // negative.
  const std::pair<const char*, const char*> days[] = {
      {"2026-12-21", "2026-12-21"}, {"2026-12-27", "2026-12-21"}, {"2026-12-28", "2026-12-28"},
      {"2027-01-01", "2026-12-28"}, {"2024-03-03", "2024-02-26"}, {"1970-01-01", "1969-12-29"}};
  for (const auto& [day, monday] : days) {
    EXPECT_EQ(DateText(WeekOf(*ParseDate(day))), monday) << day;
  }
  EXPECT_TRUE(IsMonday(*ParseDate("2026-12-21")));
  EXPECT_FALSE(IsMonday(*ParseDate("2026-12-20")));
  EXPECT_FALSE(ParseDate("2026-13-01"));
  EXPECT_FALSE(ParseDate("2026-1-01"));
  EXPECT_TRUE(ParseDate("2024-02-29"));
  EXPECT_FALSE(ParseDate("2025-02-29"));
}

}  // namespace
}  // namespace bourse::league
