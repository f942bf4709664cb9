// The caller's line the door opens: the concrete link made for the line a
// port's setting names or the door chose (BOURSE_CALLER, a DOOR32.SYS handle,
// standard I/O), a stop signal as a carrier loss, and the line's descriptor
// handed to the waiter while the port is open.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/fd.h"
#include "platform/line_choice.h"
#include "platform/line_io.h"
#include "platform/link.h"
#include "platform/waiter.h"

namespace bourse::platform {

// The Link the visit holds: OpenPort(port, ...) makes the line the settings
// name for the port (or the line chosen with UseLine, whatever the port) and
// forwards every operation to it; port 0 opens nothing unless a line was
// chosen. While a line is open and its carrier holds, its descriptor is
// watched by the waiter. Bytes above 127 go out as UTF-8 when callerUtf8 is
// set. ClosePort gives the descriptor back to the waiter; the destructor only
// closes the line and never touches the waiter, which may be gone first.
// A line that cannot be opened (no such device, a descriptor that is not
// open, a connection refused) is a Failure naming where the choice came from.
class PortLink final : public Link {
 public:
  PortLink(PollWaiter& waiter, LineSettings settings);
  ~PortLink() override;
  PortLink(const PortLink&) = delete;
  PortLink& operator=(const PortLink&) = delete;

  // Every port then means this line.
  void UseLine(const LineChoice& line) override;

  void OpenPort(int port, int irq, int dataBits, int parity, int32_t speed, int flow) override;
  void ClosePort() override;
  void FlushInput() override;
  bool CharWaiting() override;
  int ReadChar() override;
  void SendText(std::string_view bytes) override;
  bool CarrierGone() override;
  bool CarrierLostPending() const override;
  // Never for standard I/O, whatever is behind it: the board's own
  // descriptors are not closed and reopened.
  bool HasModem() const override { return line_ && !standardIo_ && line_->HasModem(); }
  int PollFd() const override { return line_ ? line_->PollFd() : -1; }
  void Pump() override;
  void SetSendPatience(std::chrono::milliseconds patience) override;

 private:
  std::unique_ptr<Link> MakeLine(const LineChoice& choice);
  void Watch();
  void UnwatchWhenLost();

  PollWaiter& waiter_;
  LineSettings settings_;
  std::optional<LineChoice> chosen_;
  std::chrono::milliseconds patience_ = kDefaultSendPatience;
  UniqueFd connection_;  // a connection the door made (tcp:HOST:PORT)
  std::unique_ptr<Link> line_;
  int linePort_ = 0;
  bool standardIo_ = false;  // the line is the program's standard input and output
  int watched_ = -1;
};

}  // namespace bourse::platform
