// Making the caller's line from the choice and forwarding to it.
#include "platform/port_link.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"
#include "platform/failure.h"
#include "platform/line_io.h"
#include "platform/serial_link.h"
#include "platform/stop_signals.h"
#include "platform/stream_link.h"
#include "platform/tcp_connect.h"

namespace bourse::platform {
namespace {

std::string Utf8Text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 128)
      out += c;
    else
      out += Cp437ToUtf8(b);
  }
  return out;
}

// A stop signal (the board's hang-up, a shutdown) ends the line at once.
bool StopSeen() {
  return StopSignals::Seen() != 0;
}

// A socket's telnet as the choice gives it; anything else is a plain stream.
Telnet TelnetOf(const LineChoice& choice, int fd) {
  return IsSocket(fd) ? choice.telnet : Telnet::None;
}

[[noreturn]] void NotOpen(const LineChoice& choice) {
  throw Failure(kBadFileNumber,
                "the caller's line (" + choice.origin + "): descriptor " +
                    std::to_string(choice.fd) + " is not open",
                EBADF);
}

}  // namespace

PortLink::PortLink(PollWaiter& waiter, LineSettings settings)
    : waiter_(waiter), settings_(std::move(settings)) {}

PortLink::~PortLink() {
  if (line_) line_->ClosePort();
}

void PortLink::UseLine(const LineChoice& line) {
  chosen_ = line;
}

// A terminal behind a descriptor (standard I/O included) is a terminal line
// like a device, so that it gets raw mode and the BBS's settings back, and
// the line reset can close and reopen it; a socket speaks
// telnet as the choice says; a connection to the board is a raw stream.
std::unique_ptr<Link> PortLink::MakeLine(const LineChoice& choice) {
  switch (choice.kind) {
    case LineChoice::Kind::Device:
      return std::make_unique<SerialLink>(choice.path, StopSeen, choice.origin);
    case LineChoice::Kind::StandardIo:
      if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        return std::make_unique<SerialLink>(InheritedTerminal{STDIN_FILENO}, StopSeen,
                                            choice.origin);
      }
      return std::make_unique<StreamLink>(STDIN_FILENO, STDOUT_FILENO,
                                          TelnetOf(choice, STDIN_FILENO), StopSeen);
    case LineChoice::Kind::Descriptor:
      if (fcntl(choice.fd, F_GETFD) < 0) NotOpen(choice);
      if (isatty(choice.fd)) {
        return std::make_unique<SerialLink>(InheritedTerminal{choice.fd}, StopSeen, choice.origin);
      }
      return std::make_unique<StreamLink>(choice.fd, choice.fd, TelnetOf(choice, choice.fd),
                                          StopSeen);
    case LineChoice::Kind::Tcp:
      connection_ = ConnectTcp(choice.host, choice.port, choice.origin);
      return std::make_unique<StreamLink>(connection_.get(), connection_.get(), Telnet::None,
                                          StopSeen);
  }
  return nullptr;
}

void PortLink::OpenPort(int port, int irq, int dataBits, int parity, int32_t speed, int flow) {
  if (port == 0 && !chosen_) return;
  if (line_ && !chosen_ && linePort_ != port) {
    ClosePort();
    line_.reset();
  }
  if (!line_) {
    const LineChoice choice = chosen_ ? *chosen_ : ChooseLine(settings_, port);
    line_ = MakeLine(choice);
    standardIo_ = choice.kind == LineChoice::Kind::StandardIo;
    line_->SetSendPatience(patience_);
    linePort_ = port;
  }
  // A chosen line opens whatever port the drop file names, COM0 included.
  line_->OpenPort(port == 0 ? 1 : port, irq, dataBits, parity, speed, flow);
  Watch();
}

void PortLink::ClosePort() {
  if (watched_ >= 0) waiter_.Unwatch(watched_);
  watched_ = -1;
  if (line_) line_->ClosePort();
}

void PortLink::FlushInput() {
  if (line_) line_->FlushInput();
}

bool PortLink::CharWaiting() {
  if (!line_) return false;
  bool waiting = line_->CharWaiting();
  UnwatchWhenLost();
  return waiting;
}

int PortLink::ReadChar() {
  if (!line_) return 0;
  int c = line_->ReadChar();
  UnwatchWhenLost();
  return c;
}

void PortLink::SendText(std::string_view bytes) {
  if (!line_) return;
  if (settings_.callerUtf8)
    line_->SendText(Utf8Text(bytes));
  else
    line_->SendText(bytes);
  UnwatchWhenLost();
}

bool PortLink::CarrierGone() {
  if (!line_) return false;
  bool gone = line_->CarrierGone();
  UnwatchWhenLost();
  return gone;
}

bool PortLink::CarrierLostPending() const {
  return line_ && (line_->CarrierLostPending() || StopSeen());
}

// Only a wait that woke for the line can have brought it new bytes. One that
// saw it hang up has let go of it: it is read again to the end of its input.
void PortLink::Pump() {
  if (!line_ || (watched_ >= 0 && !waiter_.Woke(watched_))) return;
  line_->Pump();
  if (watched_ >= 0 && waiter_.HungUp(watched_)) line_->Pump();
  UnwatchWhenLost();
}

void PortLink::SetSendPatience(std::chrono::milliseconds patience) {
  patience_ = patience;
  if (line_) line_->SetSendPatience(patience);
}

// Watched again after every opening: the waiter lets go of a descriptor that
// hung up, and a line opened anew may have the same number.
void PortLink::Watch() {
  const int fd = line_->PollFd();
  if (watched_ >= 0 && watched_ != fd) waiter_.Unwatch(watched_);
  watched_ = fd;
  if (fd >= 0) waiter_.Watch(fd);
}

// A hung-up descriptor stays readable for ever: once the carrier is gone the
// waiter must no longer wake for it.
void PortLink::UnwatchWhenLost() {
  if (watched_ >= 0 && line_->CarrierLostPending()) {
    waiter_.Unwatch(watched_);
    watched_ = -1;
  }
}

}  // namespace bourse::platform
