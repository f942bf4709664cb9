// The processes below this one: its children, theirs, and the orphans they
// leave. Once this process is made the reaper of its descendants' orphans, a
// process whose parent ends (a shell's job once the shell is gone, one that
// forked again to leave its session) comes to this process instead of to
// init, so it stays below this one until it ends. They are found in /proc.
#pragma once

#include <sys/types.h>

#include <vector>

namespace bourse::platform {

// Makes this process the reaper of its descendants' orphans, for the rest of its life.
void AdoptOrphans();

struct Descendant {
  pid_t pid = 0;
  pid_t parent = 0;
  bool ended = false;  // a zombie: ended, not yet reaped by its parent
};
// Every process below this one, as /proc shows them now.
std::vector<Descendant> Descendants();

}  // namespace bourse::platform
