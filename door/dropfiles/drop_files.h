// Reading the drop file of a visit and writing it back: which reader and
// writer each kind has, the companion files of the PCBoard and USERINFO.DAT
// kinds, and the missing-file failure. The files come from a source and go to
// a sink, so the same steps run on the disk and in memory.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/call_state.h"
#include "door/dropfiles/drop_text.h"
#include "door/dropfiles/saved_values.h"
#include "platform/clock.h"

namespace bourse::door::dropfiles {

struct DropFileSource {
  std::function<bool(const std::string& path)> exists;
  std::function<std::string(const std::string& path)> readBytes;
  std::function<std::vector<std::string>(const std::string& path)> readLines;
  // At most size bytes from offset on (fewer where the file ends): the
  // caller's record of a board's user file, which may be far larger than a
  // drop file.
  std::function<std::string(const std::string& path, size_t offset, size_t size)> readPart;
};

struct DropFileSink {
  std::function<void(const std::string& path, std::string_view bytes)> replace;
};

// What a read needs besides the files: bourse.cfg's lines (lines 5 and 6 give
// GTUSER.BBS's port and node), the PCBDAT setting, and the clock texts.
struct DropReadSettings {
  std::vector<std::string> bourseCfgLines;
  std::string pcbdat;
  Moment moment;
};

// Reads the drop file of the kind at cs.dropFilePath into cs and saved.
// The names in cs (the caller's, the sysop's, the board's) come out as
// ShownText makes them; the lines kept for the write-back stay as read.
// Failures:
// - the drop file missing: Failure 53 ("File not found") with the kind's
//   location number as line(); the door shows "Error reading System File!!";
// - USERS.SYS shorter than its record: Failure 62 with the same location;
// - PCBOARD.SYS beside USERS.SYS missing or short: PcboardSysTooShort;
// - PCBOARD.SYS connect speed blank: SilentEnd (end at once, no message);
// - GTUSER.BBS with fewer than nine blanks: Failure 5;
// - PCBOARD.DAT or the user file missing or short: Failure 53, 62 or 63.
void ReadDropFileFrom(const DropFileSource& source, DropKind kind, const DropReadSettings& settings,
                      CallState& cs, DropFileSaved& saved);

// Writes the drop file of cs.dropFileKind back. Returns false when no drop
// file was read (the door then shows "Error writing System File!!"); CHAIN.TXT,
// GTUSER.BBS and DOOR32.SYS are left untouched.
bool WriteDropFileBackTo(const DropFileSink& sink, const CallState& cs, const DropFileSaved& saved,
                         const Moment& moment);

// The same on the disk: PCBDAT from the environment, the clock texts from now.
void ReadDropFile(DropKind kind, const std::vector<std::string>& bourseCfgLines,
                  const platform::LocalTime& now, CallState& cs, DropFileSaved& saved);
bool WriteDropFileBack(const CallState& cs, const DropFileSaved& saved,
                       const platform::LocalTime& now);

}  // namespace bourse::door::dropfiles
