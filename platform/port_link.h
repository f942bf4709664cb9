// The caller's line the door opens: which line a port number means (the
// settings BOURSE_COM1 to BOURSE_COM4), the concrete link made for it, the
// hang-up signal as a carrier loss, and the line's descriptor handed to the
// waiter while the port is open.
#pragma once

#include <signal.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/link.h"
#include "platform/waiter.h"

namespace bourse::platform {

// What a port's setting names.
struct LineChoice {
  enum class Kind { Device, StandardIo, Descriptor };
  Kind kind = Kind::Device;
  std::string path;  // Device
  int fd = -1;       // Descriptor
};

// The door's line settings, read once from the environment.
struct LineSettings {
  static constexpr int kPorts = 4;
  std::array<std::string, kPorts> com;  // BOURSE_COM1..4 as set (empty: unset)
  bool callerUtf8 = false;              // BOURSE_CALLER_UTF8=1
};

LineSettings LineSettingsFromEnvironment();

// The line of port 1..n: the setting when there is one ("stdio", "fd:N" or a
// device path), else /dev/ttyS0 to /dev/ttyS3 (/dev/ttyS<n-1> beyond).
// Throws Failure naming the setting when "fd:" is not followed by a number.
LineChoice ChooseLine(const LineSettings& settings, int port);

// True when any port's setting is "stdio": the caller then has standard
// input and output, and the door must leave them alone (no raw mode, no
// local screen drawn on them).
bool CallerOnStandardIo(const LineSettings& settings);

// Sets the carrier-lost flag of the hang-up signal (SIGHUP) and wakes the
// waiters, for its lifetime; the previous action comes back when it goes.
// One at a time. The flag is the one piece of state a signal handler can
// reach, so it is static (a lock-free atomic).
class HangupSignal {
 public:
  HangupSignal();
  ~HangupSignal();
  HangupSignal(const HangupSignal&) = delete;
  HangupSignal& operator=(const HangupSignal&) = delete;
  static bool Seen();

 private:
  struct sigaction previous_ {};
};

// The Link the visit holds: OpenPort(port, ...) makes the line the settings
// name for the port and forwards every operation to it; port 0 opens
// nothing. While a line is open and its carrier holds, its descriptor is
// watched by the waiter. Bytes above 127 go out as UTF-8 when callerUtf8 is set.
// ClosePort gives the descriptor back to the waiter; the destructor only
// closes the line and never touches the waiter, which may be gone first.
class PortLink final : public Link {
 public:
  PortLink(PollWaiter& waiter, LineSettings settings);
  ~PortLink() override;
  PortLink(const PortLink&) = delete;
  PortLink& operator=(const PortLink&) = delete;

  // Every port then means this inherited descriptor (the handle a DOOR32.SYS gives).
  void UseDescriptor(int fd) override;

  void OpenPort(int port, int irq, int dataBits, int parity, int32_t speed, int flow) override;
  void ClosePort() override;
  void FlushInput() override;
  bool CharWaiting() override;
  int ReadChar() override;
  void SendText(std::string_view bytes) override;
  bool CarrierGone() override;
  bool CarrierLostPending() const override;
  int PollFd() const override { return line_ ? line_->PollFd() : -1; }
  void Pump() override;

 private:
  std::unique_ptr<Link> MakeLine(const LineChoice& choice);
  void Watch();
  void UnwatchWhenLost();

  PollWaiter& waiter_;
  LineSettings settings_;
  std::optional<int> descriptor_;
  std::optional<HangupSignal> hangup_;
  std::unique_ptr<Link> line_;
  int linePort_ = 0;
  int watched_ = -1;
};

}  // namespace bourse::platform
