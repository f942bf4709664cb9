// The moves of the caller's line between its states.
#include "door/line_state.h"

namespace bourse::door {

// Lost still counts as open because the line has not been given back yet, so Close can act on it;
// Resetting does not.
bool CallerLineState::Open() const {
  switch (state_) {
    case LineState::Remote:
    case LineState::Lost:
    case LineState::Ending:
      return true;
    case LineState::Undecided:
    case LineState::Local:
    case LineState::Resetting:
    case LineState::Dropped:
    case LineState::Closed:
      return false;
  }
  return false;
}

void CallerLineState::StartLocal() {
  if (state_ == LineState::Undecided) state_ = LineState::Local;
}

// Serves the first opening and the end of a reset alike. A Dropped line must pass through
// BeginReset first.
void CallerLineState::Opened() {
  if (state_ == LineState::Undecided || state_ == LineState::Resetting) state_ = LineState::Remote;
}

void CallerLineState::BeginReset() {
  if (Resettable()) state_ = LineState::Resetting;
}

void CallerLineState::LoseCarrier(bool doorActive) {
  if (state_ == LineState::Remote || state_ == LineState::Resetting) {
    state_ = doorActive ? LineState::Lost : LineState::Dropped;
  }
}

void CallerLineState::StopSupervising() {
  if (state_ == LineState::Remote) state_ = LineState::Ending;
}

// A second Close changes nothing, since Closed is not open.
void CallerLineState::Close() {
  if (Open()) state_ = LineState::Closed;
}

}  // namespace bourse::door
