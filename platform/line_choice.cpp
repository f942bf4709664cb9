// Parsing the line settings.
#include "platform/line_choice.h"

#include "platform/failure.h"
#include "platform/os.h"
#include "platform/text.h"

namespace bourse::platform {
namespace {

// Turns the texts of the line settings into LineChoice values. The environment is copied once into
// a LineSettings, and the later choices work from that copy. ChooseLine and CallerSetting both
// hand a non-empty text to ParseLineSetting, which picks the form by its prefix and then adds the
// origin. A known prefix with a bad remainder ends in a Failure, while a text without one is taken
// as a device path as it stands.
constexpr std::string_view kStdio = "stdio";
constexpr std::string_view kFdPrefix = "fd:";
constexpr std::string_view kRawPrefix = "raw:";
constexpr std::string_view kTcpPrefix = "tcp:";
constexpr int kHighestFd = 1 << 20;
constexpr int kHighestTcpPort = 65535;

// A whole decimal number from `low` to `high`, or nothing.
std::optional<int> NumberWithin(std::string_view digits, int low, int high) {
  const std::optional<int> n = WholeNumber(digits);
  if (!n || *n < low || *n > high) return std::nullopt;
  return n;
}

[[noreturn]] void BadSetting(std::string_view name, std::string_view text, std::string_view want) {
  throw Failure(kBadFileNumber,
                std::string(name) + ": \"" + std::string(text) + "\" is not " + std::string(want));
}

LineChoice DescriptorSetting(std::string_view name, std::string_view text, size_t prefix,
                             Telnet telnet) {
  std::optional<int> fd = NumberWithin(text.substr(prefix), 0, kHighestFd);
  if (!fd)
    BadSetting(name, text,
               std::string(text.substr(0, prefix)) + " followed by a descriptor number");
  return {.kind = LineChoice::Kind::Descriptor, .fd = *fd, .telnet = telnet};
}

LineChoice TcpSetting(std::string_view name, std::string_view text) {
  std::string_view rest = text.substr(kTcpPrefix.size());
  // The last colon splits host from port, so an IPv6 host keeps its own: "[::1]:23" splits at
  // index 5 into "[::1]" and 23.
  const size_t colon = rest.rfind(':');
  std::optional<int> port;
  if (colon != std::string_view::npos && colon > 0) {
    port = NumberWithin(rest.substr(colon + 1), 1, kHighestTcpPort);
  }
  // BadSetting never returns, so below here the port has a value and colon is a real position with
  // a host before it.
  if (!port) BadSetting(name, text, "tcp:HOST:PORT with a port from 1 to 65535");
  std::string_view host = rest.substr(0, colon);
  // [::1] names an IPv6 address with its port after the brackets.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return {.kind = LineChoice::Kind::Tcp,
          .host = std::string(host),
          .port = *port,
          .telnet = Telnet::None};
}

// The line a setting's text names, without its origin.
LineChoice LineOfSetting(std::string_view name, std::string_view text) {
  // Telnet keeps the struct's default here, Full.
  if (text == kStdio) return {.kind = LineChoice::Kind::StandardIo};
  if (text.starts_with(kFdPrefix))
    return DescriptorSetting(name, text, kFdPrefix.size(), Telnet::Full);
  if (text.starts_with(kRawPrefix))
    return DescriptorSetting(name, text, kRawPrefix.size(), Telnet::None);
  if (text.starts_with(kTcpPrefix)) return TcpSetting(name, text);
  return {.kind = LineChoice::Kind::Device, .path = std::string(text)};
}

}  // namespace

std::string PortSettingName(int port) {
  return "BOURSE_COM" + std::to_string(port);
}

LineSettings LineSettingsFromEnvironment() {
  LineSettings s;
  // Ports count from 1 and the array from 0: com[0] holds BOURSE_COM1.
  for (int i = 0; i < LineSettings::kPorts; ++i) s.com[i] = Env(PortSettingName(i + 1).c_str());
  s.caller = Env("BOURSE_CALLER");
  s.callerUtf8 = Env("BOURSE_CALLER_UTF8") == "1";
  return s;
}

LineChoice ParseLineSetting(std::string_view name, std::string_view text) {
  LineChoice c = LineOfSetting(name, text);
  c.origin = std::string(name) + "=" + std::string(text);
  return c;
}

LineChoice ChooseLine(const LineSettings& settings, int port) {
  const std::string name = PortSettingName(port);
  // The conditional yields a temporary string, which the reference keeps alive to the end of the
  // function. A port above kPorts gets an empty text and so the device name below: port 5 becomes
  // /dev/ttyS4.
  const std::string& text =
      port >= 1 && port <= LineSettings::kPorts ? settings.com[port - 1] : std::string();
  if (!text.empty()) return ParseLineSetting(name, text);
  const std::string device = "/dev/ttyS" + std::to_string(port - 1);
  LineChoice c{.kind = LineChoice::Kind::Device, .path = device};
  c.origin = name + " unset: " + device;
  return c;
}

std::optional<LineChoice> CallerSetting(const LineSettings& settings) {
  if (settings.caller.empty()) return std::nullopt;
  return ParseLineSetting("BOURSE_CALLER", settings.caller);
}

bool CallerOnStandardIo(const LineSettings& settings) {
  // Compares the raw texts instead of parsing them, so a malformed setting cannot throw from here.
  // Every port counts, whichever one the door uses.
  if (settings.caller == kStdio) return true;
  for (const auto& c : settings.com) {
    if (c == kStdio) return true;
  }
  return false;
}

}  // namespace bourse::platform
