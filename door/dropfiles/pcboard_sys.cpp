// The PCBOARD.SYS record layout, PCBOARD.DAT's user-file line and the user
// file's record layout.
#include "door/dropfiles/pcboard_sys.h"

#include "door/dropfiles/drop_file_errors.h"
#include "door/dropfiles/drop_text.h"
#include "door/dropfiles/record_bytes.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

// Moves values between the 128-byte PCBOARD.SYS record and the call state through tables that pair
// a byte offset with a small function. ReadPcboardSysRecord keeps the file's bytes, then runs the
// rules both uses share and, for PCBOARD.SYS alone, a second table. Those shared rules fill
// cs.userRecord, so they must run before UserRecordOffset finds the caller's record in the user
// file and ReadPcboardUser takes it. WritePcboardSys lays the current values over a copy of the
// kept bytes, so whatever no put rule covers goes back as it was read.
struct PcboardTarget {
  CallState& cs;
  DropFileSaved& saved;
};

using Rule = RecordRule<PcboardTarget>;

// Stands in error messages where a file name would, as in "Input past end of the user file: record
// 5 of 400 bytes is missing".
constexpr const char* kUserFileName = "the user file";

// A switch field: "-1" is on, anything else off.
MinusOneFlag Flag(std::string_view field) {
  return field == "-1";
}
std::string Trimmed(std::string_view field) {
  return platform::Trim(field);
}

// A blank speed throws in the middle of the table: the rules for offsets 0 to 13 have already
// filled their fields by then, and those after offset 18, the user record number among them, have
// not run.
void ConnectSpeed(std::string_view f, PcboardTarget& t) {
  t.cs.connectText = platform::Capitals(Trimmed(f));
  if (t.cs.connectText.empty()) throw SilentEnd();
}

// Only a capital "Y" turns colour on. The saved text is set to "Y" or "N" rather than to the byte
// read, so the write-back puts one of these two at offset 11 whatever stood there.
void Graphics(std::string_view f, PcboardTarget& t) {
  bool yes = f == "Y";
  t.saved.graphicsText.assign(1, yes ? 'Y' : 'N');
  t.cs.colour = yes;
}

// The fields both PCBoard readers take.
constexpr Rule kShared[] = {
    {0, 2, [](std::string_view f, PcboardTarget& t) { t.cs.localScreen = Flag(f); }},
    {2, 2, [](std::string_view f, PcboardTarget& t) { t.cs.printerOn = Flag(f); }},
    {4, 2, [](std::string_view f, PcboardTarget& t) { t.cs.pageOn = Flag(f); }},
    {6, 2, [](std::string_view f, PcboardTarget& t) { t.cs.alarmOn = Flag(f); }},
    {8, 1, [](std::string_view f, PcboardTarget& t) { t.cs.sysopNextFlag = Trimmed(f); }},
    {9, 2, [](std::string_view f, PcboardTarget& t) { t.cs.errorCorrecting = Flag(f); }},
    {11, 1, Graphics},
    {12, 1, [](std::string_view f, PcboardTarget& t) { t.saved.nodeChatStatus = std::string(f); }},
    {13, 5, [](std::string_view f, PcboardTarget& t) { t.cs.lockedSpeed = Trimmed(f); }},
    {18, 5, ConnectSpeed},
    {23, 2, [](std::string_view f, PcboardTarget& t) { t.cs.userRecord = GetInt16LE(f, 0); }},
    {25, 15, [](std::string_view f, PcboardTarget& t) { t.cs.firstName = Trimmed(f); }},
    {52, 2, [](std::string_view f, PcboardTarget& t) { t.cs.logonMinute = GetInt16LE(f, 0); }},
    {56, 5, [](std::string_view f, PcboardTarget& t) { t.cs.logonTimeText = std::string(f); }},
    {63, 2,
     [](std::string_view f, PcboardTarget& t) {
       // The field counts units of 1024 bytes: 500 becomes 512000. The largest, 32767, gives
       // 33553408, which fits an int32 but not an int16. The write-back divides by 1024 again.
       t.saved.kBytesAllowed = int32_t{GetInt16LE(f, 0)} * 1024;
     }},
    {109, 2, [](std::string_view f, PcboardTarget& t) { t.cs.minutesAllowed = GetInt16LE(f, 0); }},
    {111, 1, [](std::string_view f, PcboardTarget& t) { t.cs.nodeNumber = GetByte(f, 0); }},
    {125, 1,
     [](std::string_view f, PcboardTarget& t) {
       // The port is stored as a text digit and has to be parsed, unlike the node number at offset
       // 111, whose byte is itself the value.
       t.cs.comPort = platform::ToInt16(platform::NumericValue(f));
     }},
};

// The fields only PCBOARD.SYS gives (USERS.SYS has its own).
constexpr Rule kPcboardOnly[] = {
    {54, 2, [](std::string_view f, PcboardTarget& t) { t.cs.minutesOn = GetInt16LE(f, 0); }},
    {80, 4, [](std::string_view f, PcboardTarget& t) { t.saved.language = std::string(f); }},
    {84, 25, [](std::string_view f, PcboardTarget& t) { t.cs.userName = Trimmed(f); }},
};

// The user file's last date on is year, month and day: it becomes 12-20-94.
void LastDateOn(std::string_view f, CallState& cs) {
  // Mid counts from 1, so "941220" has its year at 1, its month at 3 and its day at 5, and the
  // cuts are joined in the order 12, 20, 94.
  std::string d = Trimmed(f);
  std::string date = Mid(d, 3, 2);
  date += '-';
  date += Mid(d, 5, 2);
  date += '-';
  date += Mid(d, 1, 2);
  cs.lastCallDate = date;
}

using UserRule = RecordRule<CallState>;

// Apart from the counts below because both uses take the date from the user file, while only
// PCBOARD.SYS takes the counts.
constexpr UserRule kUserDate[] = {
    {87, 6, LastDateOn},
};

// The security level is a single unsigned byte, 0 to 255; the other counts are signed 16-bit
// integers, low byte first.
constexpr UserRule kUserCounts[] = {
    {107, 1, [](std::string_view f, CallState& cs) { cs.securityLevel = GetByte(f, 0); }},
    {108, 2, [](std::string_view f, CallState& cs) { cs.timesOn = GetInt16LE(f, 0); }},
    {111, 2, [](std::string_view f, CallState& cs) { cs.uploads = GetInt16LE(f, 0); }},
    {113, 2, [](std::string_view f, CallState& cs) { cs.downloads = GetInt16LE(f, 0); }},
};

// A switch field as PCBoard writes it: "-1" or " 0".
std::string FlagText(MinusOneFlag flag) {
  // Both texts are two characters long, so they overwrite the whole field, and Flag reads them
  // back as the same switch.
  return flag ? "-1" : " 0";
}

// The put functions are lambdas without captures, as a plain function pointer requires, so the
// offset is handed to them as an argument instead of being repeated inside each one.
struct PutRule {
  size_t offset;
  void (*put)(std::string& image, size_t offset, const CallState& cs, const DropFileSaved& saved);
};

// Offset 109 is read into minutesAllowed but written from minutesLeft. The byte count at 63 goes
// back in units of 1024, the remainder dropped, and is held to the 16-bit range: 512500 bytes are
// written as 500.
constexpr PutRule kPutShared[] = {
    {0, [](std::string& i, size_t o, const CallState& cs,
           const DropFileSaved&) { PutText(i, o, 2, FlagText(cs.localScreen)); }},
    {2, [](std::string& i, size_t o, const CallState& cs,
           const DropFileSaved&) { PutText(i, o, 2, FlagText(cs.printerOn)); }},
    {4, [](std::string& i, size_t o, const CallState& cs,
           const DropFileSaved&) { PutText(i, o, 2, FlagText(cs.pageOn)); }},
    {6, [](std::string& i, size_t o, const CallState& cs,
           const DropFileSaved&) { PutText(i, o, 2, FlagText(cs.alarmOn)); }},
    {8, [](std::string& i, size_t o, const CallState& cs,
           const DropFileSaved&) { PutText(i, o, 1, cs.sysopNextFlag); }},
    {11, [](std::string& i, size_t o, const CallState&,
            const DropFileSaved& s) { PutText(i, o, 1, s.graphicsText); }},
    {12, [](std::string& i, size_t o, const CallState&,
            const DropFileSaved& s) { PutText(i, o, 1, s.nodeChatStatus); }},
    {54, [](std::string& i, size_t o, const CallState& cs,
            const DropFileSaved&) { PutInt16LE(i, o, cs.minutesOn); }},
    {63, [](std::string& i, size_t o, const CallState&,
            const DropFileSaved& s) { PutInt16LE(i, o, Saturate16(s.kBytesAllowed / 1024)); }},
    {109, [](std::string& i, size_t o, const CallState& cs,
             const DropFileSaved&) { PutInt16LE(i, o, cs.minutesLeft); }},
};

// In a table of its own so that the USERS.SYS use can skip it and leave bytes 80 to 83 as read.
// PutText fills a language shorter than four characters with blanks.
constexpr PutRule kPutLanguage[] = {
    {80, [](std::string& i, size_t o, const CallState&,
            const DropFileSaved& s) { PutText(i, o, 4, platform::Trim(s.language)); }},
};

}  // namespace

void ReadPcboardSysRecord(std::string_view file, PcboardUse use, CallState& cs,
                          DropFileSaved& saved) {
  // Set before the record is checked, so the kind is known even when one of the steps below
  // throws.
  cs.dropFileKind = use == PcboardUse::PcboardSys ? DropKind::PcboardSys : DropKind::UsersSys;
  std::string_view record = RecordOf(file, 1, kPcboardSysRecord, "PCBOARD.SYS");
  // The whole file is kept, not just record 1, so bytes past the first 128 also survive the
  // write-back. The record itself is only a view into the caller's bytes; the rules copy what they
  // keep.
  saved.pcboardSysImage = std::string(file);
  PcboardTarget target{cs, saved};
  ApplyRecord<PcboardTarget>(kShared, record, target);
  if (use == PcboardUse::PcboardSys) ApplyRecord<PcboardTarget>(kPcboardOnly, record, target);
}

std::string PcboardDatPath(DropKind kind, std::string_view dropFilePath, std::string_view pcbdat) {
  if (!pcbdat.empty()) return std::string(pcbdat);
  // "USERS.SYS" is nine characters long, so the whole name is replaced here. In the other case
  // only the three-letter extension changes: PCBOARD.SYS becomes PCBOARD.DAT.
  if (kind == DropKind::UsersSys) return ReplaceEnd(dropFilePath, 9, "PCBOARD.DAT");
  return ReplaceEnd(platform::Trim(dropFilePath), 3, "DAT");
}

std::string UserFilePath(const std::vector<std::string>& pcboardDat) {
  constexpr size_t kLinesRead = 119;
  if (pcboardDat.size() < kLinesRead) {
    std::string what = "Input past end of PCBOARD.DAT: ";
    what += std::to_string(pcboardDat.size());
    what += " lines, 119 needed";
    throw platform::Failure(platform::kInputPastEnd, what);
  }
  return platform::Trim(pcboardDat[28]);
}

size_t UserRecordOffset(const CallState& cs) {
  // Record 3 starts at (3 - 1) * 400 = 800.
  return RecordOffset(cs.userRecord, kUserFileRecord, kUserFileName);
}

void ReadPcboardUser(std::string_view fromRecord, PcboardUse use, CallState& cs) {
  // The bytes must start at UserRecordOffset, not at the start of the file. The record number
  // serves only the error message here, and bytes beyond the first 400 are ignored.
  std::string_view record =
      CompleteRecord(fromRecord, cs.userRecord, kUserFileRecord, kUserFileName);
  ApplyRecord<CallState>(kUserDate, record, cs);
  if (use == PcboardUse::PcboardSys) ApplyRecord<CallState>(kUserCounts, record, cs);
}

std::string WritePcboardSys(const CallState& cs, const DropFileSaved& saved, PcboardUse use) {
  // Works on a copy, so the saved bytes stay as read and a later write starts from them again. A
  // record that was read has at least 128 bytes and the last byte put is at offset 110, so the
  // rules overwrite in place and the length does not change.
  std::string image = saved.pcboardSysImage;
  for (const PutRule& r : kPutShared) r.put(image, r.offset, cs, saved);
  if (use == PcboardUse::PcboardSys) {
    for (const PutRule& r : kPutLanguage) r.put(image, r.offset, cs, saved);
  }
  return image;
}

}  // namespace bourse::door::dropfiles
