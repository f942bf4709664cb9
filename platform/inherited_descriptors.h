// The descriptors the program was started with that can be a caller's line
// (sockets and terminals), noted before it opens any of its own. A board that
// hands the door its caller by number (a DOOR32.SYS handle) may name a
// descriptor it never left open; that number may by then be one of the
// door's own (a wake pipe, a log), and must never be taken as the caller.
#pragma once

#include <sys/types.h>

#include <vector>

namespace bourse::platform {

class InheritedDescriptors {
 public:
  InheritedDescriptors() = default;  // none: no descriptor is an inherited line
  // The process's open sockets and terminals now: call it first thing,
  // before anything of the program's own is opened.
  static InheritedDescriptors OfProcess();

  // True when fd was an open socket or terminal at start and is still that
  // same file (not closed and opened again as another).
  bool IsLine(int fd) const;

 private:
  struct Noted {
    int fd;
    dev_t device;
    ino_t inode;
  };
  std::vector<Noted> lines_;
};

}  // namespace bourse::platform
