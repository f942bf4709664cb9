// Drop-file reading and writing for the visit, with the sysop's screens for a
// drop file that is missing or cannot be read.
#include "door/drop_file_io.h"

#include "door/clock_routines.h"
#include "door/display.h"
#include "door/dropfiles/drop_file_errors.h"
#include "door/dropfiles/drop_file_kind.h"
#include "door/dropfiles/drop_files.h"
#include "door/error_trap.h"

namespace bourse::door {
namespace {

// The drop file is missing: the sysop sees it, the error trap logs it.
[[noreturn]] void CannotReadDropFile(Visit& v, const platform::Failure& f) {
  NoteStartFailure(v, f.what());
  v.OpenSysopTerminalForErrors();
  v.NoteForSysop("Error reading System File!!");
  platform::ScreenModel& m = v.model();
  m.SetAttribute(0x07);
  m.Clear();
  LocalBell(v);
  m.MoveCursor(19, 20);
  m.SetAttribute(MakeAttribute(12, 0));
  m.Write("Error reading System File!!");
  m.SetAttribute(0x0F);
  try {
    WaitSecondsOrKey(v, 3);
  } catch (const VisitEnded&) {
    // A stop signal or a hang-up ends the visit here: LINTEL.ERR and the
    // caller have what failed all the same.
    LogFailure(v, f.code(), f.line(), f.what());
    throw;
  }
  ErrorTrap(v, f);
}

[[noreturn]] void PcboardSysUnreadable(Visit& v, const dropfiles::PcboardSysTooShort& f) {
  NoteStartFailure(v, f.what());
  v.OpenSysopTerminalForErrors();
  v.NoteForSysop("Error reading PCBOARD.SYS");
  LocalBell(v);
  v.screen().Write("\r\nError reading PCBOARD.SYS\r\n");
  WaitSecondsOrKey(v, 4);
  v.End(VisitEnd::NotStarted);
}

}  // namespace

DropKind ChooseDropKind(const std::string& dropFilePath) {
  return dropfiles::DropKindForPath(dropFilePath);
}

void ReadDropFileForVisit(Visit& v, DropKind kind, const std::vector<std::string>& cfgLines) {
  try {
    dropfiles::ReadDropFile(kind, cfgLines, v.Now(), v.cs(), v.saved());
    v.cs().dropFileRead = true;
  } catch (const dropfiles::SilentEnd&) {
    v.End(VisitEnd::Declined);
  } catch (const dropfiles::PcboardSysTooShort& f) {
    PcboardSysUnreadable(v, f);
  } catch (const platform::Failure& f) {
    const bool locatedMissing =
        (f.code() == platform::kFileNotFound || f.code() == platform::kInputPastEnd) &&
        f.line() == dropfiles::CheckDropFileLocation(kind) && f.line() != 0;
    if (locatedMissing) CannotReadDropFile(v, f);
    throw;
  }
}

bool WriteDropFileForVisit(Visit& v) {
  return dropfiles::WriteDropFileBack(v.cs(), v.saved(), v.Now());
}

}  // namespace bourse::door
