// The caller's line as a byte stream the BBS hands over: standard input and
// output, an inherited socket, or a connection to the board. The stream
// speaks telnet as it is told (platform/line_choice.h): fully (the door's own
// options announced, the caller's negotiation consumed and answered, a 255
// byte in the output doubled), receive-only (commands consumed, nothing
// sent), or not at all. CR LF and CR NUL from the caller arrive as one CR.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/line_choice.h"
#include "platform/line_io.h"
#include "platform/link.h"

namespace bourse::platform {

// The caller's side of telnet, as far as a door needs it: a byte-at-a-time
// state machine that passes data on, consumes commands, options and
// subnegotiations (whose contents it skips, so nothing accumulates), and
// queues the answers to the caller's requests.
class TelnetReceiver {
 public:
  // The announcement a door makes at open: it echoes and needs no go-ahead.
  static const std::string kOpening;

  // answer false consumes the caller's requests without answering them.
  explicit TelnetReceiver(bool answer = true) : answer_(answer) {}
  // Feeds one received byte; true (with `data` set) when it is the caller's data.
  bool Feed(uint8_t byte, uint8_t& data);
  // Answers waiting to be sent (taken and cleared).
  std::string TakeReplies();

 private:
  enum class State { Data, Command, Option, Sub, SubCommand };
  void Answer(uint8_t verb, uint8_t option);

  bool answer_;
  State state_ = State::Data;
  uint8_t verb_ = 0;
  std::bitset<256> answeredDo_;    // options the caller offered (WILL) and we answered
  std::bitset<256> answeredWill_;  // options the caller asked for (DO) and we answered
  std::string replies_;
};

// Doubles every 255 byte, as telnet requires of data.
std::string TelnetEscape(std::string_view bytes);

class StreamLink final : public Link {
 public:
  // Reads from inFd and writes to outFd (the same descriptor for a socket).
  // The descriptors belong to the BBS: the link never closes them, only puts
  // them into non-blocking mode while it uses them. `externalLoss`, when
  // given, tells of a carrier loss seen elsewhere (a stop signal).
  StreamLink(int inFd, int outFd, Telnet telnet, std::function<bool()> externalLoss = {});

  // A stream has no port to open or close: OpenPort attaches the door to the
  // stream (taking it over the first time), ClosePort detaches it. While
  // detached nothing is read out or sent.
  void OpenPort(int port, int irq, int dataBits, int parity, int32_t speed, int flow) override;
  void ClosePort() override;
  void FlushInput() override;
  bool CharWaiting() override;
  int ReadChar() override;
  void SendText(std::string_view bytes) override;
  bool CarrierGone() override;
  bool CarrierLostPending() const override { return lost_; }
  int PollFd() const override { return lost_ ? -1 : inFd_; }
  // The descriptor may hold new bytes (a wait woke for it): they are read
  // now. Between two Pumps the link reads its descriptor only until it has
  // found it empty once, so looking at the line again costs nothing.
  void Pump() override;
  void SetSendPatience(std::chrono::milliseconds patience) override { patience_ = patience; }

 private:
  void Attach();
  void Detach();
  // Done once, at the first attach: the descriptors made non-blocking
  // (given their own flags back when the link goes), and with full telnet
  // the door's options announced.
  void TakeOver();
  // Reads what the descriptor holds, unless it was found empty since the last Pump.
  void TakeIn();
  void Take(uint8_t byte);
  void Send(std::string_view raw);
  bool Lost() const { return lost_ || (externalLoss_ && externalLoss_()); }

  int inFd_;
  int outFd_;
  Telnet telnet_;
  bool outSocket_;
  std::function<bool()> externalLoss_;
  NonBlockingMode inMode_;
  NonBlockingMode outMode_;
  bool takenOver_ = false;  // TakeOver has run
  bool attached_ = false;   // between an OpenPort and a ClosePort
  bool afterCr_ = false;
  bool lost_ = false;
  bool mayHoldInput_ = true;  // not found empty since the last Pump
  std::chrono::milliseconds patience_ = kDefaultSendPatience;
  TelnetReceiver receiver_;
  ReceiveBuffer received_;
};

}  // namespace bourse::platform
