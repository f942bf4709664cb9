// The line to the caller: the seven operations the door uses, and the
// carrier-lost notification as a flag that the door honours at its next step.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/line_choice.h"

namespace bourse::platform {

class Link {
 public:
  virtual ~Link() = default;
  // port 1..4; port 0 opens nothing and every later operation does nothing.
  // speed 0 keeps the line's speed; flow 2 is RTS/CTS.
  virtual void OpenPort(int port, int irq, int dataBits, int parity, int32_t speed, int flow) = 0;
  // Releases the line without hanging up.
  virtual void ClosePort() = 0;
  virtual void FlushInput() = 0;
  virtual bool CharWaiting() = 0;
  // The next received byte, oldest first; 0 when none.
  virtual int ReadChar() = 0;
  // Sends every byte in order; stops early when the carrier is gone.
  virtual void SendText(std::string_view bytes) = 0;
  // True when the line is open and the carrier is gone.
  virtual bool CarrierGone() = 0;
  // Set once the carrier has been seen gone (by a signal, a hang-up seen
  // during I/O or a modem-line watcher); never cleared by the link.
  virtual bool CarrierLostPending() const = 0;
  // The line has a modem that closing and reopening it resets: a serial
  // device with modem lines. Standard I/O, pipes, sockets and ptys have none.
  virtual bool HasModem() const { return false; }
  // A descriptor that becomes readable when input arrives or the line drops
  // (-1 when the link has none); the door waits on it.
  virtual int PollFd() const { return -1; }
  // Takes in what the line has received so far into the link's own buffer,
  // so that a wait does not wake again for bytes already seen.
  virtual void Pump() {}
  // From now on every port (port 0 too) means this line: the one BOURSE_CALLER
  // names, the handle of a DOOR32.SYS, standard I/O. Links without a choice
  // ignore it.
  virtual void UseLine(const LineChoice& /*line*/) {}
  // How long a send may wait for a caller who takes no byte before the line
  // counts as lost: the door keeps it at what is left of the keyboard
  // inactivity limit and of the caller's time. Links that never block ignore it.
  virtual void SetSendPatience(std::chrono::milliseconds /*patience*/) {}
};

// A link with nothing behind it: the local visit's line. Sends nothing,
// receives nothing, never loses a carrier.
class NullLink final : public Link {
 public:
  void OpenPort(int, int, int, int, int32_t, int) override {}
  void ClosePort() override {}
  void FlushInput() override {}
  bool CharWaiting() override { return false; }
  int ReadChar() override { return 0; }
  void SendText(std::string_view) override {}
  bool CarrierGone() override { return false; }
  bool CarrierLostPending() const override { return false; }
};

// An in-memory line for tests and for the tools' dry runs: what the door sends
// is collected, what the caller types is queued.
class MemoryLink final : public Link {
 public:
  void OpenPort(int port, int, int, int, int32_t, int) override;
  void ClosePort() override { open_ = false; }
  void FlushInput() override {
    input_.clear();
    readPos_ = 0;
  }
  bool CharWaiting() override;
  int ReadChar() override;
  void SendText(std::string_view bytes) override;
  bool CarrierGone() override { return open_ && dropped_; }
  bool CarrierLostPending() const override { return dropped_; }
  bool HasModem() const override { return modem_; }

  // Test side. The line stands for a modem's serial port unless told otherwise.
  void SetModem(bool modem) { modem_ = modem; }
  void Type(std::string_view bytes) { input_ += bytes; }
  void DropCarrier() { dropped_ = true; }
  bool IsOpen() const { return open_; }
  int OpenCount() const { return openCount_; }
  const std::string& Sent() const { return sent_; }
  std::string TakeSent();
  void SetSendPatience(std::chrono::milliseconds patience) override { patience_ = patience; }
  std::chrono::milliseconds Patience() const { return patience_; }

 private:
  bool open_ = false;
  bool dropped_ = false;
  bool modem_ = true;
  int openCount_ = 0;
  std::string input_;
  size_t readPos_ = 0;  // the next byte of input_ to hand out
  std::string sent_;
  std::chrono::milliseconds patience_{0};
};

}  // namespace bourse::platform
