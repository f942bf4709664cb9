// Text files line by line: lines ended by CR LF or LF, each bounded in
// length, streamed through one buffer so a file of any length is read in
// bounded memory.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_file.h"

namespace bourse::platform {

// The longest line of a file read line by line: far more than any drop file,
// configuration, screen, bulletin or record line holds.
inline constexpr size_t kMaxLineBytes = size_t{64} << 10;

// A regular file read line by line through one buffer, so a file of any
// length is read in bounded memory. Each line comes without its CR LF or LF,
// and a last line without an ending counts. A line longer than kMaxLineBytes,
// or a file of more than maxBytes, is a FileError naming the file (and the
// line), code 14 ("Out of String Space").
class LineReader {
 public:
  explicit LineReader(std::string_view dosPath, unsigned long long maxBytes = kAnySize);
  // The next line, valid until the next call; nullopt at the end of the file.
  std::optional<std::string_view> Next();
  // The number of the line Next returned last, from 1.
  int lineNumber() const { return lineNumber_; }
  const std::string& path() const { return file_.path(); }

 private:
  [[noreturn]] void TooLong() const;
  void Fill();
  std::string_view Take(size_t length, size_t used);

  InputFile file_;
  unsigned long long maxBytes_;
  unsigned long long bytesRead_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;  // the unread bytes are buffer_[start_, end_)
  size_t end_ = 0;
  bool atEnd_ = false;
  int lineNumber_ = 0;
};

// The lines of a regular file of at most maxBytes, as LineReader reads them.
std::vector<std::string> ReadLines(std::string_view dosPath, size_t maxBytes = kMaxFileBytes);
// Splits text into lines the same way.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace bourse::platform
