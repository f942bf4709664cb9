// The console's C++ streams: see standard_streams.h.
#include "platform/standard_streams.h"

namespace bourse::platform {

StandardStreams::StandardStreams() {
  in_.tie(&out_);
  err_.setf(std::ios::unitbuf);
}

StandardStreams::~StandardStreams() {
  out_.flush();
}

}  // namespace bourse::platform
