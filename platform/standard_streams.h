// The program's standard input, output and error as C++ streams, made only
// by the commands that talk on the console (the tools, --init, WATCH, WHO,
// LEAGUE). A visit never makes them, so the C++ runtime's stream and locale
// machinery is never started at a door's start, nor its pages loaded.
#pragma once

#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <istream>
#include <ostream>

namespace bourse::platform {

// Streams over C's stdin, stdout and stderr, in step with what C's own
// functions write there; reading the input first flushes the output, and the
// error stream is written at once.
class StandardStreams {
 public:
  StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;
  ~StandardStreams();

  std::istream& in() { return in_; }
  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }

 private:
  __gnu_cxx::stdio_sync_filebuf<char> inBuf_{stdin}, outBuf_{stdout}, errBuf_{stderr};
  std::istream in_{&inBuf_};
  std::ostream out_{&outBuf_};
  std::ostream err_{&errBuf_};
};

}  // namespace bourse::platform
