// Which line the caller is on, as the door's settings name it: the ports'
// settings BOURSE_COM1 to BOURSE_COM4, the caller's own BOURSE_CALLER, and
// the texts they take (a device path, "stdio", "fd:N", "raw:N",
// "tcp:HOST:PORT"), read once from the environment.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace bourse::platform {

// How a byte stream speaks telnet. Full: the door announces its options,
// answers the caller's, doubles a 255 it sends and consumes the commands it
// receives. ReceiveOnly: the board has negotiated with the caller already
// (a DOOR32.SYS socket); the door sends no negotiation and its bytes as they
// are (a 255 is not doubled), and consumes the telnet commands that still
// arrive. None: a raw byte stream both ways.
enum class Telnet { None, Full, ReceiveOnly };

// What a setting (or a drop file) names as the caller's line.
struct LineChoice {
  enum class Kind {
    Device,      // a terminal device: a serial port, a USB adapter, a pty
    StandardIo,  // the door's standard input and output
    Descriptor,  // an inherited descriptor: a terminal as a serial line, a socket as `telnet` says
    Tcp,         // a connection the door makes to host:port (a raw stream)
  };
  Kind kind = Kind::Device;
  std::string path = {};         // Device
  int fd = -1;                   // Descriptor
  std::string host = {};         // Tcp
  int port = 0;                  // Tcp
  Telnet telnet = Telnet::Full;  // a socket's telnet (Descriptor, StandardIo)
  // Where the choice comes from, for messages: "BOURSE_COM1=/dev/ttyS0",
  // "the DOOR32.SYS handle 5".
  std::string origin = {};
};

// The door's line settings, read once from the environment.
struct LineSettings {
  static constexpr int kPorts = 4;
  std::array<std::string, kPorts> com;  // BOURSE_COM1..4 as set (empty: unset)
  std::string caller;                   // BOURSE_CALLER as set (empty: unset)
  bool callerUtf8 = false;              // BOURSE_CALLER_UTF8=1
};

LineSettings LineSettingsFromEnvironment();

// The line a setting's text names: "stdio", "fd:N" (telnet on a socket),
// "raw:N" (no telnet), "tcp:HOST:PORT" or a device path. Throws Failure
// naming the setting when the text is none of these.
LineChoice ParseLineSetting(std::string_view name, std::string_view text);

// The line of port 1..n: the setting when there is one, else /dev/ttyS0 to
// /dev/ttyS3 (/dev/ttyS<n-1> beyond).
LineChoice ChooseLine(const LineSettings& settings, int port);

// The line BOURSE_CALLER names, when it is set.
std::optional<LineChoice> CallerSetting(const LineSettings& settings);

// True when a setting puts the caller on standard input and output
// (BOURSE_CALLER=stdio, or any port's setting "stdio"): the door must then
// leave them alone (no raw mode, no local screen drawn on them).
bool CallerOnStandardIo(const LineSettings& settings);

// The name of a port's setting: BOURSE_COM2 for port 2.
std::string PortSettingName(int port);

}  // namespace bourse::platform
