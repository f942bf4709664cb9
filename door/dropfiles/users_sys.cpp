// The USERS.SYS record layout, read and written back.
#include "door/dropfiles/users_sys.h"

#include <algorithm>

#include "door/dropfiles/drop_text.h"
#include "door/dropfiles/pcboard_sys.h"
#include "door/dropfiles/record_bytes.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

// Moves the caller's figures between the first USERS.SYS record and the visit's state through two
// tables of offsets, one for each direction. Reading checks the record, keeps a copy of the whole
// file and then runs each kRead rule on its own slice. Writing starts from that kept copy and lets
// the kWrite rules overwrite single fields, so bytes that no rule touches go back as they came. A
// write therefore builds on an earlier read into the same DropFileSaved.
struct UsersTarget {
  CallState& cs;
  UsersSysValues& users;
};

using Rule = RecordRule<UsersTarget>;

// A zero-terminated text padded with zero bytes, as a clean trimmed text.
std::string Cleaned(std::string_view field) {
  std::string text(field);
  // Must come before Trim, so that the zero padding is cut as blanks: "ANN" and two zero bytes end
  // as "ANN". A zero byte between two words becomes a blank and does not end the text.
  std::replace(text.begin(), text.end(), '\0', ' ');
  return platform::Trim(text);
}

constexpr Rule kRead[] = {
    {40, 26, [](std::string_view f, UsersTarget& t) { t.cs.userName = Cleaned(f); }},
    {141, 1, [](std::string_view f, UsersTarget& t) { t.users.protocol = GetByte(f, 0); }},
    {145, 2, [](std::string_view f, UsersTarget& t) { t.cs.securityLevel = GetInt16LE(f, 0); }},
    {147, 2, [](std::string_view f, UsersTarget& t) { t.cs.timesOn = GetInt16LE(f, 0); }},
    {149, 1, [](std::string_view f, UsersTarget& t) { t.users.pageLength = GetByte(f, 0); }},
    {150, 2, [](std::string_view f, UsersTarget& t) { t.cs.uploads = GetInt16LE(f, 0); }},
    {152, 2, [](std::string_view f, UsersTarget& t) { t.cs.downloads = GetInt16LE(f, 0); }},
    {154, 4, [](std::string_view f, UsersTarget& t) { t.users.bytesToday = GetInt32LE(f, 0); }},
    {220, 2, [](std::string_view f, UsersTarget& t) { t.users.minutesToday = GetInt16LE(f, 0); }},
    {226, 2, [](std::string_view f, UsersTarget& t) { t.users.lastConference = GetInt16LE(f, 0); }},
    {228, 4,
     [](std::string_view f, UsersTarget& t) { t.users.totalDownloadBytes = GetInt32LE(f, 0); }},
    {232, 4,
     [](std::string_view f, UsersTarget& t) { t.users.totalUploadBytes = GetInt32LE(f, 0); }},
    {236, 1, [](std::string_view f, UsersTarget& t) { t.users.deleteFlag = GetByte(f, 0); }},
    {250, 4, [](std::string_view f, UsersTarget& t) { t.users.messagesRead = GetInt32LE(f, 0); }},
    {254, 4, [](std::string_view f, UsersTarget& t) { t.users.messagesLeft = GetInt32LE(f, 0); }},
};

// Holds references and a view only, so it must not outlive the WriteUsersSys call that fills it.
struct PutContext {
  const CallState& cs;
  const UsersSysValues& users;
  std::string_view timeText;
};

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr; whatever a rule needs has to come through PutContext.
struct PutRule {
  size_t offset;
  void (*put)(std::string& image, size_t offset, const PutContext& c);
};

// Not a mirror of kRead: the name at 40 and the count at 147 are read but not put back, while 39
// and 134 are written without being read. A field in both tables must keep the same offset and
// width in each.
constexpr PutRule kWrite[] = {
    {39, [](std::string& i, size_t o, const PutContext&) { PutByte(i, o, 1); }},
    {134,
     [](std::string& i, size_t o, const PutContext& c) { PutText(i, o, 6, Left(c.timeText, 5)); }},
    {141, [](std::string& i, size_t o, const PutContext& c) { PutByte(i, o, c.users.protocol); }},
    {145, [](std::string& i, size_t o,
             const PutContext& c) { PutInt16LE(i, o, Saturate16(c.cs.securityLevel)); }},
    {149, [](std::string& i, size_t o, const PutContext& c) { PutByte(i, o, c.users.pageLength); }},
    {150, [](std::string& i, size_t o,
             const PutContext& c) { PutInt16LE(i, o, Saturate16(c.cs.uploads)); }},
    {152, [](std::string& i, size_t o,
             const PutContext& c) { PutInt16LE(i, o, Saturate16(c.cs.downloads)); }},
    {154,
     [](std::string& i, size_t o, const PutContext& c) { PutInt32LE(i, o, c.users.bytesToday); }},
    {220,
     [](std::string& i, size_t o, const PutContext& c) {
       // Added in 32 bits before narrowing, since 32000 + 1000 = 33000 is more than a signed
       // 16-bit field holds. The saved minutes stay unchanged, so writing again does not add the
       // adjustment twice.
       PutInt16LE(i, o, Saturate16(int32_t{c.cs.timeAdjust} + c.users.minutesToday));
     }},
    {226, [](std::string& i, size_t o,
             const PutContext& c) { PutInt16LE(i, o, c.users.lastConference); }},
    {228, [](std::string& i, size_t o,
             const PutContext& c) { PutInt32LE(i, o, c.users.totalDownloadBytes); }},
    {232, [](std::string& i, size_t o,
             const PutContext& c) { PutInt32LE(i, o, c.users.totalUploadBytes); }},
    {236, [](std::string& i, size_t o, const PutContext& c) { PutByte(i, o, c.users.deleteFlag); }},
    {250,
     [](std::string& i, size_t o, const PutContext& c) { PutInt32LE(i, o, c.users.messagesRead); }},
    {254,
     [](std::string& i, size_t o, const PutContext& c) { PutInt32LE(i, o, c.users.messagesLeft); }},
};

}  // namespace

void ReadUsersSysRecord(std::string_view file, CallState& cs, DropFileSaved& saved) {
  std::string_view record = RecordOf(file, 1, kUsersSysRecord, "USERS.SYS");
  // Follows RecordOf, so a file that is too short is refused before the kept image is replaced.
  saved.usersSysImage = std::string(file);
  UsersTarget target{cs, saved.users};
  ApplyRecord<UsersTarget>(kRead, record, target);
}

UsersSysImages WriteUsersSys(const CallState& cs, const DropFileSaved& saved,
                             std::string_view timeText) {
  UsersSysImages out;
  out.pcboardSys = WritePcboardSys(cs, saved, PcboardUse::UsersSys);
  out.usersSys = saved.usersSysImage;
  PutContext c{cs, saved.users, timeText};
  for (const PutRule& r : kWrite) r.put(out.usersSys, r.offset, c);
  return out;
}

}  // namespace bourse::door::dropfiles
