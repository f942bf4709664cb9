// Where the caller of a visit is: at the board's own keyboard (a local
// visit), behind the serial port the drop file names, or on a line that the
// settings or the drop file choose whatever port it names: BOURSE_CALLER, a
// DOOR32.SYS handle, standard I/O. Boards on Linux run native doors with the
// caller on standard I/O and write drop files that name COM0, COM1, a local
// line or a handle that is no descriptor of ours; this is where the door makes
// sense of them.
#pragma once

#include <functional>

#include "door/call_state.h"
#include "platform/inherited_descriptors.h"
#include "platform/line_choice.h"

namespace bourse::door {

struct CallerLine {
  enum class Where {
    Local,  // the sysop at the board's keyboard: no line
    Port,   // the drop file's port, as BOURSE_COM1..4 map it (`line`: that port's line)
    Line,   // `line`, whatever port the drop file names
  };
  Where where = Where::Local;
  platform::LineChoice line;
  // The caller owns the door's standard input and output.
  bool OnStandardIo() const {
    return where != Where::Local && line.kind == platform::LineChoice::Kind::StandardIo;
  }
};

// What the process's descriptors are, asked of the system (or of a test).
struct DescriptorFacts {
  // fd is a socket or a terminal the program was started with, never one of
  // its own.
  std::function<bool(int fd)> isInheritedLine;
  // Standard input and output can be a caller's line: a terminal, a pipe or
  // a socket, not /dev/null or a plain file.
  bool standardIoIsLine = false;
};
DescriptorFacts DescriptorFactsOfProcess(const platform::InheritedDescriptors& inherited);

// The caller's line from the settings and the drop file read into cs:
// - BOURSE_CALLER, when set, for every drop file (a remote visit);
// - a DOOR32.SYS of comm type 1 or 2: its handle, with the board's telnet
//   done already, or standard I/O when the handle is no socket or terminal
//   the door was started with (closed, a pipe, a file, a descriptor the door
//   opened itself) or is the door's own standard input or output;
// - a drop file that names a local visit: local, unless a port's setting is
//   "stdio" (the door then has no local screen, and the caller is there);
// - else the drop file's port.
// Throws Failure naming the handle when a DOOR32.SYS handle is no line and
// standard I/O is no line either, and naming the setting when a setting's
// descriptor is no socket or terminal the door was started with.
CallerLine FindCallerLine(const platform::LineSettings& settings, const CallState& cs,
                          const DescriptorFacts& facts);

}  // namespace bourse::door
