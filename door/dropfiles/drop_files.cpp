// The readers and writers by kind, with the files each one takes.
#include "door/dropfiles/drop_files.h"

#include <algorithm>
#include <iterator>

#include "door/dropfiles/callinfo_bbs.h"
#include "door/dropfiles/chain_txt.h"
#include "door/dropfiles/door32_sys.h"
#include "door/dropfiles/door_sys.h"
#include "door/dropfiles/dorinfo_def.h"
#include "door/dropfiles/drop_file_errors.h"
#include "door/dropfiles/drop_file_kind.h"
#include "door/dropfiles/gtuser_bbs.h"
#include "door/dropfiles/pcboard_sys.h"
#include "door/dropfiles/sfdoors_dat.h"
#include "door/dropfiles/tribbs_sys.h"
#include "door/dropfiles/userinfo_dat.h"
#include "door/dropfiles/users_sys.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

// Reads a visit's drop file into the call state and writes it back, choosing the steps from two
// tables keyed by kind. ReadDropFileFrom runs the row for its kind argument, then caps the minutes
// and cleans the names, whichever reader ran. WriteDropFileBackTo goes by cs.dropFileKind instead,
// and saved carries over what the readers kept for the writers. The jobs only bundle references
// for the length of one call. cs.dropFilePath must be filled before either direction, because the
// companion paths are built from it.
struct ReadJob {
  const DropFileSource& source;
  const DropReadSettings& settings;
  CallState& cs;
  DropFileSaved& saved;
};

using LineReader = void (*)(const std::vector<std::string>&, const Moment&, CallState&,
                            DropFileSaved&);

// Runs before the drop file is opened, so a missing one is reported with its kind's own location
// number, 30 for DOOR.SYS for example.
void CheckDropFile(const ReadJob& job, const std::string& path, DropKind kind) {
  if (!job.source.exists(path)) {
    throw platform::Failure(platform::kFileNotFound,
                            "File not found: " + path + ", the drop file (looked for in " +
                                platform::FolderOf(path) + ")",
                            0, CheckDropFileLocation(kind));
  }
}

void ReadLineFile(const ReadJob& job, const std::string& path, DropKind kind, LineReader reader) {
  CheckDropFile(job, path, kind);
  // The cut at the ^Z comes before the reader runs, so a line reader sees neither the mark nor
  // anything after it.
  reader(BeforeEndOfFileMark(job.source.readLines(path)), job.settings.moment, job.cs, job.saved);
}

// Kind and reader are template arguments, so each instance is a plain function that fits the
// pointer in ReadRule.
template <DropKind kKind, LineReader kReader>
void ReadPlain(const ReadJob& job) {
  ReadLineFile(job, job.cs.dropFilePath, kKind, kReader);
}

void ReadUserinfoPair(const ReadJob& job) {
  // Both readers fill the same cs and saved, so the order counts: a field that both set ends up
  // with the value from USERINFO.DAT. A missing DOOR.SYS is reported under its own kind, with
  // location 30 and not 75.
  ReadLineFile(job, DoorSysBesideUserinfo(job.cs.dropFilePath), DropKind::DoorSys, ReadDoorSys);
  ReadLineFile(job, job.cs.dropFilePath, DropKind::UserinfoDat, ReadUserinfoDat);
}

// bourse.cfg line n as a port or node number, 1 at the least.
int16_t CfgNumber(const std::vector<std::string>& cfg, size_t n) {
  // Line n is cfg[n - 1]. With fewer than n lines the value is 0, which the next line raises to 1,
  // as it does a negative number.
  int16_t v = cfg.size() >= n ? platform::ToInt16(platform::NumericValue(cfg[n - 1])) : 0;
  return v < 1 ? 1 : v;
}

void ReadGtuser(const ReadJob& job) {
  // ReadGtuserBbs sets neither port nor node, so both come from bourse.cfg.
  job.cs.comPort = CfgNumber(job.settings.bourseCfgLines, 5);
  job.cs.nodeNumber = CfgNumber(job.settings.bourseCfgLines, 6);
  ReadLineFile(job, job.cs.dropFilePath, DropKind::GtuserBbs, ReadGtuserBbs);
}

// PCBOARD.DAT names the user file; the caller's record there gives the rest.
void ReadUserFile(const ReadJob& job, DropKind kind, PcboardUse use) {
  std::string datPath = PcboardDatPath(kind, job.cs.dropFilePath, job.settings.pcbdat);
  std::string userPath = UserFilePath(job.source.readLines(datPath));
  // The offset is worked out from cs, so ReadPcboardSysRecord has to run before this function, as
  // it does in both callers.
  const size_t offset = UserRecordOffset(job.cs);
  ReadPcboardUser(job.source.readPart(userPath, offset, kUserFileRecord), use, job.cs);
}

void ReadPcboard(const ReadJob& job) {
  CheckDropFile(job, job.cs.dropFilePath, DropKind::PcboardSys);
  ReadPcboardSysRecord(job.source.readBytes(job.cs.dropFilePath), PcboardUse::PcboardSys, job.cs,
                       job.saved);
  ReadUserFile(job, DropKind::PcboardSys, PcboardUse::PcboardSys);
}

// Three sources fill cs in turn: PCBOARD.SYS, the user file, then USERS.SYS, whose values stand
// where it sets the same field. USERS.SYS is checked for presence at the start but for length only
// near the end, so the failure for a short one comes when cs is already partly filled.
void ReadUsers(const ReadJob& job) {
  const std::string& usersPath = job.cs.dropFilePath;
  CheckDropFile(job, usersPath, DropKind::UsersSys);
  std::string pcboardPath = PcboardSysBesideUsersSys(usersPath);
  // A missing file is turned into an empty text, so the size test below reports missing and short
  // files alike.
  std::string pcboard = job.source.exists(pcboardPath) ? job.source.readBytes(pcboardPath) : "";
  if (pcboard.size() < kPcboardSysRecord) throw PcboardSysTooShort(pcboardPath);
  ReadPcboardSysRecord(pcboard, PcboardUse::UsersSys, job.cs, job.saved);
  ReadUserFile(job, DropKind::UsersSys, PcboardUse::UsersSys);
  std::string users = job.source.readBytes(usersPath);
  if (users.size() < kUsersSysRecord) {
    throw platform::Failure(platform::kInputPastEnd,
                            "USERS.SYS is shorter than its 258-byte record: " + usersPath, 0,
                            CheckDropFileLocation(DropKind::UsersSys));
  }
  ReadUsersSysRecord(users, job.cs, job.saved);
}

struct ReadRule {
  DropKind kind;
  void (*read)(const ReadJob& job);
};

// Rows are found by kind, so their order does not matter here, unlike in the table of names. A
// kind without a row makes ReadDropFileFrom throw.
constexpr ReadRule kReaders[] = {
    {DropKind::PcboardSys, ReadPcboard},
    {DropKind::UsersSys, ReadUsers},
    {DropKind::DoorSys, ReadPlain<DropKind::DoorSys, ReadDoorSys>},
    {DropKind::CallinfoBbs, ReadPlain<DropKind::CallinfoBbs, ReadCallinfoBbs>},
    {DropKind::ChainTxt, ReadPlain<DropKind::ChainTxt, ReadChainTxt>},
    {DropKind::DorinfoDef, ReadPlain<DropKind::DorinfoDef, ReadDorinfoDef>},
    {DropKind::SfdoorsDat, ReadPlain<DropKind::SfdoorsDat, ReadSfdoorsDat>},
    {DropKind::UserinfoDat, ReadUserinfoPair},
    {DropKind::GtuserBbs, ReadGtuser},
    {DropKind::TribbsSys, ReadPlain<DropKind::TribbsSys, ReadTribbsSys>},
    {DropKind::Door32Sys, ReadPlain<DropKind::Door32Sys, ReadDoor32Sys>},
};

struct WriteJob {
  const DropFileSink& sink;
  const CallState& cs;
  const DropFileSaved& saved;
  const Moment& moment;
};

using LineWriter = std::string (*)(const CallState&, const DropFileSaved&);

template <LineWriter kWriter>
void WritePlain(const WriteJob& job) {
  // The writer builds the whole text before replace is called, so a writer that throws leaves the
  // file on the disk as it was.
  job.sink.replace(job.cs.dropFilePath, kWriter(job.cs, job.saved));
}

// Kinds that are not written back still need a row: with this one WriteDropFileBackTo returns
// true, while without a row it would return false, which the door shows as an error.
void WriteNothing(const WriteJob&) {}

// Only the companion DOOR.SYS is written; USERINFO.DAT itself is read and left alone.
void WriteUserinfoPair(const WriteJob& job) {
  job.sink.replace(DoorSysBesideUserinfo(job.cs.dropFilePath), WriteDoorSys(job.cs, job.saved));
}

void WritePcboard(const WriteJob& job) {
  job.sink.replace(job.cs.dropFilePath, WritePcboardSys(job.cs, job.saved));
}

void WriteUsers(const WriteJob& job) {
  // One call makes both images, so the two files are written from the same state and the same time
  // text.
  UsersSysImages images = WriteUsersSys(job.cs, job.saved, job.moment.timeText);
  job.sink.replace(PcboardSysBesideUsersSys(job.cs.dropFilePath), images.pcboardSys);
  job.sink.replace(job.cs.dropFilePath, images.usersSys);
}

struct WriteRule {
  DropKind kind;
  void (*write)(const WriteJob& job);
};

constexpr WriteRule kWriters[] = {
    {DropKind::PcboardSys, WritePcboard},
    {DropKind::UsersSys, WriteUsers},
    {DropKind::DoorSys, WritePlain<WriteDoorSys>},
    {DropKind::CallinfoBbs, WritePlain<WriteCallinfoBbs>},
    {DropKind::ChainTxt, WriteNothing},
    {DropKind::DorinfoDef, WritePlain<WriteDorinfoDef>},
    {DropKind::SfdoorsDat, WritePlain<WriteSfdoorsDat>},
    {DropKind::UserinfoDat, WriteUserinfoPair},
    {DropKind::GtuserBbs, WriteNothing},
    {DropKind::TribbsSys, WritePlain<WriteTribbsSys>},
    {DropKind::Door32Sys, WriteNothing},
};

// The caller's names, which a visit stores in the game's files and shows to
// other callers, whichever reader gave them; and the texts bourse.cfg gives,
// which it shows.
constexpr std::string CallState::*kCallerNames[] = {
    &CallState::userName,
    &CallState::firstName,
    &CallState::lastName,
};
// These get ShownText alone and keep their full length, while the caller's names are also cut to
// kLongestName.
constexpr std::string CallState::*kShownTexts[] = {&CallState::sysopName, &CallState::bbsName};

// Returns null when no row has the kind; the read turns that into a failure and the write into
// false.
template <typename Rule, size_t N>
const Rule* RuleFor(const Rule (&rules)[N], DropKind kind) {
  auto it = std::find_if(std::begin(rules), std::end(rules),
                         [kind](const Rule& r) { return r.kind == kind; });
  return it == std::end(rules) ? nullptr : &*it;
}

}  // namespace

void ReadDropFileFrom(const DropFileSource& source, DropKind kind, const DropReadSettings& settings,
                      CallState& cs, DropFileSaved& saved) {
  const ReadRule* rule = RuleFor(kReaders, kind);
  // DropKind::None, the result for a path that fits no name, ends here because it has no row.
  if (!rule) {
    throw platform::Failure(platform::kIllegalFunctionCall,
                            "No drop-file reader for " + cs.dropFilePath);
  }
  rule->read(ReadJob{source, settings, cs, saved});
  // Only the upper end is limited; a zero or negative time stays as the reader left it.
  cs.minutesAllowed = std::min(cs.minutesAllowed, kMostMinutesLeft);  // binary records, GTUSER.BBS
  // Each name is cut by itself and userName is not rebuilt from the parts. A first and a last name
  // of 25 bytes each stay whole, while the 51-byte userName made from them is cut to 40.
  for (std::string CallState::*name : kCallerNames) cs.*name = CallerNameText(cs.*name);
  for (std::string CallState::*text : kShownTexts) cs.*text = ShownText(cs.*text);
}

bool WriteDropFileBackTo(const DropFileSink& sink, const CallState& cs, const DropFileSaved& saved,
                         const Moment& moment) {
  const WriteRule* rule = RuleFor(kWriters, cs.dropFileKind);
  if (!rule) return false;
  rule->write(WriteJob{sink, cs, saved, moment});
  return true;
}

}  // namespace bourse::door::dropfiles
