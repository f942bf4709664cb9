// The rules of where the caller is.
#include "door/caller_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/failure.h"

namespace bourse::door {
namespace {

using platform::LineChoice;

LineChoice StandardIo(std::string origin) {
  LineChoice line{.kind = LineChoice::Kind::StandardIo};
  line.origin = std::move(origin);
  return line;
}

// Names the handle in the origin text that both outcomes of Door32Line carry, and in the Failure
// message when neither is possible.
std::string HandleOrigin(int32_t handle) {
  return "the DOOR32.SYS handle " + std::to_string(handle);
}

// A DOOR32.SYS of comm type 1 (serial) or 2 (telnet): the handle the board
// left open, or standard I/O.
CallerLine Door32Line(const CallState& cs, const DescriptorFacts& facts) {
  const int32_t handle = cs.linkHandle;
  const bool ownStandardIo = handle == STDIN_FILENO || handle == STDOUT_FILENO;
  // Handles 0 and 1 skip this branch even when they are inherited lines: the caller then owns
  // standard input and output as a pair, and one descriptor of the two would not say so. A
  // negative handle is never looked up.
  if (handle >= 0 && !ownStandardIo && facts.isInheritedLine(handle)) {
    LineChoice line{.kind = LineChoice::Kind::Descriptor,
                    .fd = handle,
                    .telnet = platform::Telnet::ReceiveOnly};
    line.origin = HandleOrigin(handle);
    return {CallerLine::Where::Line, line};
  }
  // Falling back without this test would start a visit on /dev/null or a plain file, with nobody
  // at the other end.
  if (!facts.standardIoIsLine) {
    throw platform::Failure(platform::kBadFileNumber,
                            "the caller's line (" + HandleOrigin(handle) +
                                "): it is no socket or terminal the door was started with, and"
                                " standard input is no line");
  }
  return {CallerLine::Where::Line, StandardIo(HandleOrigin(handle) + ": standard I/O")};
}

// A closed descriptor fails fstat and is no line. The isatty test is needed because /dev/null is a
// character device too.
bool IsLineDescriptor(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  return S_ISSOCK(st.st_mode) || S_ISFIFO(st.st_mode) || (S_ISCHR(st.st_mode) && isatty(fd));
}

// A descriptor a setting names must be a line the door was started with too.
CallerLine Checked(CallerLine caller, const DescriptorFacts& facts) {
  // Only a choice of kind Descriptor is tested; standard I/O and the other kinds pass through
  // unchanged.
  const LineChoice& line = caller.line;
  if (line.kind == LineChoice::Kind::Descriptor && !facts.isInheritedLine(line.fd)) {
    throw platform::Failure(platform::kBadFileNumber,
                            "the caller's line (" + line.origin + "): descriptor " +
                                std::to_string(line.fd) +
                                " is no socket or terminal the door was started with");
  }
  return caller;
}

}  // namespace

DescriptorFacts DescriptorFactsOfProcess(const platform::InheritedDescriptors& inherited) {
  // The function keeps a reference, so inherited must outlive the returned facts. The standard I/O
  // answer is taken once, here.
  return {[&inherited](int fd) { return inherited.IsLine(fd); },
          IsLineDescriptor(STDIN_FILENO) && IsLineDescriptor(STDOUT_FILENO)};
}

CallerLine FindCallerLine(const platform::LineSettings& settings, const CallState& cs,
                          const DescriptorFacts& facts) {
  // Asked first, so the setting wins even over a drop file whose connect text is LOCAL.
  if (std::optional<LineChoice> line = platform::CallerSetting(settings)) {
    return Checked({CallerLine::Where::Line, *line}, facts);
  }
  // A DOOR32.SYS with any other comm type goes on to the connect text and port rules below.
  const bool door32Line =
      cs.dropFileKind == DropKind::Door32Sys && (cs.linkType == 1 || cs.linkType == 2);
  if (door32Line) return Door32Line(cs, facts);
  if (cs.connectText == "LOCAL") {
    if (platform::CallerOnStandardIo(settings)) {
      return {CallerLine::Where::Line, StandardIo("a port's setting \"stdio\"")};
    }
    return {CallerLine::Where::Local, {}};
  }
  // A port below 1 counts as COM1, so a drop file naming COM0 gets the line set for port 1.
  return Checked(
      {CallerLine::Where::Port, platform::ChooseLine(settings, cs.comPort < 1 ? 1 : cs.comPort)},
      facts);
}

}  // namespace bourse::door
