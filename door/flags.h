// The yes-or-no fields of a visit. Each reads as a bool in the code and
// keeps the number the drop files and the older boards hold it as: -1 for
// yes (the BASIC truth value the drop-file switches are written with) or 1
// for yes (the door's own states). No is 0 for both.
#pragma once

#include <cstdint>

namespace bourse::door {

template <int16_t kYes>
class NumberFlag {
 public:
  constexpr NumberFlag() = default;
  constexpr NumberFlag(bool on) : on_(on) {}  // NOLINT(google-explicit-constructor)
  // A number is no flag: a stray -1, 0 or 1 must not set one by accident.
  template <typename T>
  NumberFlag(T) = delete;

  constexpr operator bool() const { return on_; }  // NOLINT(google-explicit-constructor)
  // The number the drop files hold: kYes or 0.
  constexpr int16_t Number() const { return on_ ? kYes : 0; }

  constexpr bool operator==(const NumberFlag&) const = default;
  // Nor is a flag compared with a number: the number it holds is Number().
  template <typename T>
  bool operator==(T) const = delete;

 private:
  bool on_ = false;
};

// A switch the drop files hold as -1 (yes) or 0: colour, ANSI, the sysop's
// screen, printer, page, alarm, error correction.
using MinusOneFlag = NumberFlag<-1>;
// A state of the visit held as 1 (yes) or 0: the drop file's local word,
// door active, status lines off, legend shown, in chat.
using OneFlag = NumberFlag<1>;

// The other way of the same switch.
template <int16_t kYes>
constexpr NumberFlag<kYes> Toggled(NumberFlag<kYes> flag) {
  return NumberFlag<kYes>(!flag);
}

}  // namespace bourse::door
