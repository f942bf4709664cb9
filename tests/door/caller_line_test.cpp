/*
 * Checks how FindCallerLine turns the settings, a drop file's fields and the facts about open
 * descriptors into the place where the caller is. Small builders make the three inputs in memory,
 * so no real drop file or descriptor is needed. A table covers the choices that succeed, and two
 * tests cover those that must throw a Failure whose text names the handle or setting at fault.
 */
#include "door/caller_line.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/failure.h"

namespace bourse::door {
namespace {

using platform::LineChoice;
using platform::LineSettings;
using Kind = LineChoice::Kind;
using Where = CallerLine::Where;

// The drop file as a board writes it: its kind, DOOR32.SYS's comm type and
// handle, the connection and the port.
CallState Dropped(DropKind kind, int16_t linkType, int32_t handle, const char* connect,
                  int16_t port) {
  CallState cs;
  cs.dropFileKind = kind;
  cs.linkType = linkType;
  cs.linkHandle = handle;
  cs.connectText = connect;
  cs.comPort = port;
  return cs;
}

// Descriptors 0, 1, 2 and 5 are open; standard I/O is a line (a pty or a pipe).
DescriptorFacts Facts(bool standardIoIsLine = true) {
  // Every other number counts as closed: the row with handle 9 and the failing settings fd:4 and
  // raw:3 depend on that, and the socket rows depend on 5 being open.
  return {[](int fd) { return std::set<int>{0, 1, 2, 5}.count(fd) > 0; }, standardIoIsLine};
}

LineSettings Settings(std::string caller = "", std::string com1 = "") {
  LineSettings s;
  // A case gives at most the caller setting and the one for COM1, which sits at index 0; the other
  // ports keep their defaults.
  s.caller = std::move(caller);
  s.com[0] = std::move(com1);
  return s;
}

TEST(FindCallerLine, WhereEachBoardsDropFilePutsTheCaller) {
  // fd and telnet are compared only when kind is Descriptor, and kind only when where is not
  // Local; in other rows those columns merely fill the initializer.
  struct Case {
    const char* board;
    LineSettings settings;
    CallState cs;
    Where where;
    Kind kind;
    int fd;
    platform::Telnet telnet;
  };
  using platform::Telnet;
  // Comm type 2 shows the handle rule: 5 is open and becomes Descriptor 5, while -1, 0 and the
  // closed 9 fall back to standard I/O. A caller setting outranks the drop file: raw:5 keeps
  // descriptor 5 but turns its telnet from ReceiveOnly to None. A COM1 setting gives Where::Port
  // when DOOR.SYS names port 1, but Where::Line for the local DOOR32.SYS 0/0.
  const Case cases[] = {
      {"ENiGMA 2/-1", Settings(), Dropped(DropKind::Door32Sys, 2, -1, "115200", 0), Where::Line,
       Kind::StandardIo, -1, Telnet::Full},
      {"Mystic 2/0 (its standard input)", Settings(),
       Dropped(DropKind::Door32Sys, 2, 0, "38400", 0), Where::Line, Kind::StandardIo, -1,
       Telnet::Full},
      {"MBSE 1/1 (its COM port, our standard output)", Settings(),
       Dropped(DropKind::Door32Sys, 1, 1, "57600", 0), Where::Line, Kind::StandardIo, -1,
       Telnet::Full},
      {"a handle that is closed", Settings(), Dropped(DropKind::Door32Sys, 2, 9, "38400", 0),
       Where::Line, Kind::StandardIo, -1, Telnet::Full},
      {"Synchronet socket 2/5", Settings(), Dropped(DropKind::Door32Sys, 2, 5, "38400", 0),
       Where::Line, Kind::Descriptor, 5, Telnet::ReceiveOnly},
      {"Synchronet stdio 0/-1 with BOURSE_CALLER", Settings("stdio"),
       Dropped(DropKind::Door32Sys, 0, -1, "LOCAL", 0), Where::Line, Kind::StandardIo, -1,
       Telnet::Full},
      {"PR 787 0/0 with BOURSE_COM1=stdio", Settings("", "stdio"),
       Dropped(DropKind::Door32Sys, 0, 0, "LOCAL", 0), Where::Line, Kind::StandardIo, -1,
       Telnet::Full},
      {"WWIV 0 without a setting: local", Settings(),
       Dropped(DropKind::Door32Sys, 0, 3, "LOCAL", 0), Where::Local, Kind::Device, -1,
       Telnet::Full},
      {"DOOR.SYS COM0: with BOURSE_CALLER", Settings("stdio"),
       Dropped(DropKind::DoorSys, 0, 0, "LOCAL", 0), Where::Line, Kind::StandardIo, -1,
       Telnet::Full},
      {"BOURSE_CALLER over a DOOR32.SYS socket", Settings("raw:5"),
       Dropped(DropKind::Door32Sys, 2, 5, "38400", 0), Where::Line, Kind::Descriptor, 5,
       Telnet::None},
      {"DOOR.SYS COM2: as the port maps it", Settings(),
       Dropped(DropKind::DoorSys, 0, 0, "19200", 2), Where::Port, Kind::Device, -1, Telnet::Full},
      {"DOOR.SYS COM1: with BOURSE_COM1=stdio", Settings("", "stdio"),
       Dropped(DropKind::DoorSys, 0, 0, "19200", 1), Where::Port, Kind::StandardIo, -1,
       Telnet::Full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    const CallerLine got = FindCallerLine(c.settings, c.cs, Facts());
    EXPECT_EQ(got.where, c.where);
    if (c.where == Where::Local) continue;
    EXPECT_EQ(got.line.kind, c.kind);
    // Checked for Port rows as well as Line rows, since a port can be mapped to standard I/O too.
    EXPECT_EQ(got.OnStandardIo(), c.kind == Kind::StandardIo);
    if (c.kind == Kind::Descriptor) {
      EXPECT_EQ(got.line.fd, c.fd);
      EXPECT_EQ(got.line.telnet, c.telnet);
    }
  }
}

TEST(FindCallerLine, AHandleThatIsNoneWithNoStandardIoIsAFailureNamingIt) {
  try {
    // The same type 2 and handle -1 as the table's first row; only standard I/O not being a line
    // turns the fallback into a failure.
    FindCallerLine(Settings(), Dropped(DropKind::Door32Sys, 2, -1, "38400", 0), Facts(false));
    // Reached only when the call returns; a Failure jumps past it to the handler.
    ADD_FAILURE() << "no failure";
  } catch (const platform::Failure& f) {
    EXPECT_NE(std::string(f.what()).find("DOOR32.SYS handle -1"), std::string::npos) << f.what();
  }
}

TEST(FindCallerLine, ASettingsDescriptorThatIsNoInheritedLineIsAFailureNamingIt) {
  // Port 1, so that the COM1 setting applies in the second round; the first round's caller setting
  // is taken before any port.
  const CallState door = Dropped(DropKind::DoorSys, 0, 0, "19200", 1);
  for (const LineSettings& s : {Settings("fd:4"), Settings("", "raw:3")}) {
    try {
      FindCallerLine(s, door, Facts());
      ADD_FAILURE() << "no failure";
    } catch (const platform::Failure& f) {
      // Each round fills one setting, so an empty caller means the COM1 round, and the message
      // must quote that setting with its value.
      const std::string named = s.caller.empty() ? "BOURSE_COM1=raw:3" : "BOURSE_CALLER=fd:4";
      EXPECT_NE(std::string(f.what()).find(named), std::string::npos) << f.what();
    }
  }
}

}  // namespace
}  // namespace bourse::door
