// The ends of a drop-file read that are no ordinary failure: a PCBoard
// connect speed left blank, which ends the visit at once without a word, and
// a PCBOARD.SYS beside USERS.SYS that is missing or too short, which has a
// message of its own.
#pragma once

#include <exception>
#include <string>

#include "platform/failure.h"

namespace bourse::door::dropfiles {

// The door ends the program at once, exit code 0, showing nothing: the drop
// file asks for no visit, which is no failure.
class SilentEnd : public std::exception {
 public:
  const char* what() const noexcept override { return "blank connect speed in PCBOARD.SYS"; }
};

// The door shows "Error reading PCBOARD.SYS", waits 4 seconds (a key ends the
// wait early) and ends the program as a visit that could not start.
class PcboardSysTooShort : public platform::Failure {
 public:
  explicit PcboardSysTooShort(const std::string& path)
      : Failure(platform::kInputPastEnd,
                "PCBOARD.SYS is missing or shorter than 128 bytes: " + path) {}
};

}  // namespace bourse::door::dropfiles
