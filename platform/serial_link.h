// The caller's line on a terminal device (a serial port with a modem, a USB
// adapter, or a pty): opened without becoming the controlling terminal and
// without waiting for carrier, raw 8N1, and released with DTR as it was so
// the BBS keeps the caller. Carrier is the DCD line where the device has
// modem lines, and a hang-up of the device where it has none.
#pragma once

#include <termios.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/fd.h"
#include "platform/line_io.h"
#include "platform/link.h"

namespace bourse::platform {

class DcdWatcher;

// A terminal the program was started with as the caller's line: standard
// input, or a descriptor a board handed over.
struct InheritedTerminal {
  int fd = -1;
};

class SerialLink final : public Link {
 public:
  // `externalLoss`, when given, tells of a carrier loss seen elsewhere (a
  // stop signal); `origin` names the setting that chose the device, for the
  // message when it cannot be opened.
  explicit SerialLink(std::string path, std::function<bool()> externalLoss = {},
                      std::string origin = {});
  // The line on an inherited terminal: opened anew where the system lets the
  // program, else a duplicate of the descriptor (see OpenInherited).
  SerialLink(InheritedTerminal terminal, std::function<bool()> externalLoss, std::string origin);
  ~SerialLink() override;
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // Opens the device (again, after a ClosePort, with the same settings).
  // Throws Failure when the device cannot be opened or is no terminal.
  void OpenPort(int port, int irq, int dataBits, int parity, int32_t speed, int flow) override;
  void ClosePort() override;
  void FlushInput() override;
  bool CharWaiting() override;
  int ReadChar() override;
  void SendText(std::string_view bytes) override;
  bool CarrierGone() override;
  bool CarrierLostPending() const override { return lost_.load(); }
  int PollFd() const override { return lost_.load() ? -1 : fd_.get(); }
  // As StreamLink's: the device is read after a Pump until it is found empty.
  void Pump() override;
  void SetSendPatience(std::chrono::milliseconds patience) override { patience_ = patience; }

  // DCD, DTR and the other modem lines answer (a pty's do not).
  bool HasModem() const override { return modemLines_; }

 private:
  UniqueFd OpenDevice();
  UniqueFd OpenInherited();
  void Configure(int32_t speed, int flow);
  void TakeIn();
  bool Lost() const;

  std::string path_;  // the device's path, or the inherited terminal's name
  int inherited_ = -1;
  std::string origin_;
  std::function<bool()> externalLoss_;
  UniqueFd fd_;
  // A duplicate shares its non-blocking mode with the board's descriptor:
  // given back as the line closes (before fd_, which it needs).
  NonBlockingMode sharedMode_;
  termios saved_{};
  bool modemLines_ = false;
  bool mayHoldInput_ = true;  // not found empty since the last Pump
  std::atomic<bool> lost_{false};
  std::chrono::milliseconds patience_ = kDefaultSendPatience;
  std::unique_ptr<DcdWatcher> watcher_;
  ReceiveBuffer received_;
};

}  // namespace bourse::platform
