// Standard I/O, inherited sockets and a connection to the board as the
// caller's line: non-blocking reads into a bounded buffer, telnet as the line
// is told, the CR rule, and end of file, hang-up, a broken pipe or a caller
// who takes no byte for the send patience taken as the carrier gone.
#include "platform/stream_link.h"

#include <utility>

namespace bourse::platform {
namespace {

constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251;
constexpr uint8_t kSb = 250, kSe = 240;
constexpr uint8_t kEcho = 1, kSuppressGoAhead = 3;
constexpr uint8_t kCr = 13, kLf = 10, kNul = 0;

// At most this many bytes are read at once; the rest waits for the next time.
constexpr size_t kPumpLimit = 4 * ReceiveBuffer::kReceiveCapacity;

std::string Command(uint8_t verb, uint8_t option) {
  return std::string{static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

}  // namespace

const std::string TelnetReceiver::kOpening =
    Command(kWill, kEcho) + Command(kWill, kSuppressGoAhead);

bool TelnetReceiver::Feed(uint8_t byte, uint8_t& data) {
  switch (state_) {
    case State::Data:
      if (byte == kIac) {
        state_ = State::Command;
        return false;
      }
      data = byte;
      return true;
    case State::Command:
      state_ = State::Data;
      if (byte == kIac) {
        data = kIac;
        return true;
      }
      if (byte >= kWill) {
        verb_ = byte;
        state_ = State::Option;
      } else if (byte == kSb) {
        state_ = State::Sub;
      }
      return false;  // other commands (NOP, GA, AYT, ...) mean nothing to a door
    case State::Option:
      state_ = State::Data;
      Answer(verb_, byte);
      return false;
    case State::Sub:
      if (byte == kIac) state_ = State::SubCommand;
      return false;
    case State::SubCommand:
      state_ = byte == kSe ? State::Data : State::Sub;
      return false;
  }
  return false;
}

// The door does ECHO and SUPPRESS-GO-AHEAD (announced at open) and nothing
// else; of the caller's options it wants SUPPRESS-GO-AHEAD only. Each request
// is answered once, so two sides can never loop.
void TelnetReceiver::Answer(uint8_t verb, uint8_t option) {
  if (!answer_) return;
  if (verb == kDo) {
    if (option == kEcho || option == kSuppressGoAhead || answeredWill_[option]) return;
    answeredWill_[option] = true;
    replies_ += Command(kWont, option);
  } else if (verb == kWill) {
    if (answeredDo_[option]) return;
    answeredDo_[option] = true;
    replies_ += Command(option == kSuppressGoAhead ? kDo : kDont, option);
  }
}

std::string TelnetReceiver::TakeReplies() {
  return std::exchange(replies_, {});
}

std::string TelnetEscape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 16);
  for (size_t at = 0; at < bytes.size();) {
    const size_t iac = bytes.find(static_cast<char>(kIac), at);
    const size_t end = iac == std::string_view::npos ? bytes.size() : iac + 1;
    out.append(bytes.substr(at, end - at));
    if (iac != std::string_view::npos) out += static_cast<char>(kIac);
    at = end;
  }
  return out;
}

StreamLink::StreamLink(int inFd, int outFd, Telnet telnet, std::function<bool()> externalLoss)
    : inFd_(inFd),
      outFd_(outFd),
      telnet_(telnet),
      outSocket_(IsSocket(outFd)),
      externalLoss_(std::move(externalLoss)),
      receiver_(telnet == Telnet::Full) {}

void StreamLink::OpenPort(int port, int, int, int, int32_t, int) {
  if (port != 0) Attach();
}

void StreamLink::ClosePort() {
  Detach();
}

void StreamLink::Attach() {
  if (!takenOver_) TakeOver();
  attached_ = true;
  Pump();
}

void StreamLink::TakeOver() {
  takenOver_ = true;
  inMode_ = NonBlockingMode(inFd_);
  if (outFd_ != inFd_) outMode_ = NonBlockingMode(outFd_);
  if (outSocket_) SendSegmentsAtOnce(outFd_);
  if (telnet_ == Telnet::Full) Send(TelnetReceiver::kOpening);
}

// What has arrived is taken in first, so a hang-up before the detach is seen.
void StreamLink::Detach() {
  Pump();
  attached_ = false;
}

void StreamLink::FlushInput() {
  Pump();
  received_.Clear();
}

bool StreamLink::CharWaiting() {
  if (!attached_) return false;
  TakeIn();
  return !lost_ && !received_.empty();
}

int StreamLink::ReadChar() {
  if (!attached_) return 0;
  if (received_.empty()) TakeIn();
  return received_.empty() ? 0 : received_.Take();
}

void StreamLink::SendText(std::string_view bytes) {
  if (!attached_ || Lost()) {
    if (attached_) lost_ = true;
    return;
  }
  // Bytes go out as they are, without a copy, unless telnet has a 255 to double in them.
  if (telnet_ == Telnet::Full && bytes.find(static_cast<char>(kIac)) != std::string_view::npos) {
    Send(TelnetEscape(bytes));
  } else {
    Send(bytes);
  }
}

bool StreamLink::CarrierGone() {
  if (!attached_) return false;
  TakeIn();
  return lost_;
}

void StreamLink::Pump() {
  mayHoldInput_ = true;
  TakeIn();
}

void StreamLink::TakeIn() {
  if (lost_ || !takenOver_) return;
  if (externalLoss_ && externalLoss_()) {
    lost_ = true;
    return;
  }
  if (!mayHoldInput_) return;
  const Intake intake = ReadWhatIsThere(inFd_, kPumpLimit, [this](uint8_t b) { Take(b); });
  if (intake == Intake::HungUp) lost_ = true;
  mayHoldInput_ = intake == Intake::Limit;
  if (telnet_ == Telnet::Full && !lost_) {
    std::string replies = receiver_.TakeReplies();
    if (!replies.empty()) Send(replies);
  }
}

// One byte from the line: telnet first, then CR LF and CR NUL become CR.
void StreamLink::Take(uint8_t byte) {
  if (telnet_ != Telnet::None && !receiver_.Feed(byte, byte)) return;
  bool follows = afterCr_ && (byte == kLf || byte == kNul);
  afterCr_ = byte == kCr;
  if (!follows) received_.Push(byte);
}

void StreamLink::Send(std::string_view raw) {
  if (!WriteAll(
          outFd_, outSocket_, raw, [this] { return Lost(); }, patience_))
    lost_ = true;
}

}  // namespace bourse::platform
