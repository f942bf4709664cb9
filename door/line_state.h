// The caller's line through a visit: the states it passes through and the
// only moves between them. CallState holds the one record; the visit makes
// the moves (door/visit.cpp, together with what each asks of the link), and
// everything else reads the state by name.
//
//   Undecided --StartLocal--> Local                       (a local visit: no line at all)
//   Undecided --Open--> Remote                            (the caller's line open, supervised)
//   Remote --BeginReset--> Resetting --Open--> Remote     (the idle reset of a modem line)
//   Remote, Resetting --LoseCarrier--> Lost               (once the door is active: the visit ends)
//   Remote, Resetting --LoseCarrier--> Dropped            (before: the visit goes on as a local
//   one) Dropped --BeginReset--> Resetting                     (a reset may find the caller again)
//   Remote --StopSupervising--> Ending                    (the end or a trap: the last words still
//   go out) any line open --Close--> Closed                       (given back to the board)
#pragma once

#include <cstdint>

namespace bourse::door {

enum class LineState : uint8_t {
  Undecided,  // call start has not found the caller yet
  Local,      // a local visit from the start
  Remote,     // the line is open and its carrier supervised
  Resetting,  // closed for the idle reset; supervised again once it is open
  Dropped,    // the carrier went before the door was active; the visit goes on as a local one
  Lost,       // the carrier went during the play; the visit is ending
  Ending,     // the end is being carried out: open for the last words, no longer supervised
  Closed,     // given back to the board at the end of the call
};

class CallerLineState {
 public:
  LineState state() const { return state_; }

  // Nothing is sent to the line or read from it: a local visit, or one whose
  // caller hung up before the door was active.
  bool LocalOnly() const { return state_ == LineState::Local || state_ == LineState::Dropped; }
  // The carrier-lost notification is armed: a lost carrier is noticed and served.
  bool Supervised() const { return state_ == LineState::Remote; }
  // The line is open for sending: the end of a call closes it.
  bool Open() const;
  // The idle reset applies: a remote line, or one that dropped before the door was active.
  bool Resettable() const { return state_ == LineState::Remote || state_ == LineState::Dropped; }

  // The moves. One that the diagram does not show from the current state
  // leaves it as it is.
  void StartLocal();
  void Opened();
  void BeginReset();
  void LoseCarrier(bool doorActive);
  void StopSupervising();
  void Close();

 private:
  LineState state_ = LineState::Undecided;
};

}  // namespace bourse::door
