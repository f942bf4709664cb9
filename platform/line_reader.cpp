// Line streaming through one bounded buffer, and text split into lines.
#include "platform/line_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/file_io.h"

namespace bourse::platform {

namespace {
// What one read takes: the pages a reader touches stay few when lines are short.
constexpr size_t kReadChunk = 16 * 1024;
// A reader's buffer: a whole line with its CR LF, and a chunk read after it.
constexpr size_t kLineBufferBytes = kMaxLineBytes + 2 + kReadChunk;
}  // namespace

LineReader::LineReader(std::string_view dosPath, unsigned long long maxBytes)
    : file_(dosPath), maxBytes_(maxBytes) {
  if (file_.size() > maxBytes_) ThrowTooLarge(file_.path(), maxBytes_);
  // Left uninitialised: only what the reads fill is ever touched.
  buffer_ = std::make_unique_for_overwrite<char[]>(kLineBufferBytes);
}

void LineReader::TooLong() const {
  throw FileError(kOutOfStringSpace, file_.path(), 0, "Cannot read",
                  "line " + std::to_string(lineNumber_ + 1) + " is longer than " +
                      std::to_string(kMaxLineBytes) + " bytes");
}

// Moves the unread bytes to the front and reads more after them.
void LineReader::Fill() {
  if (start_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  const size_t n = file_.Read(buffer_.get() + end_, std::min(kReadChunk, kLineBufferBytes - end_));
  bytesRead_ += n;
  if (bytesRead_ > maxBytes_) ThrowTooLarge(file_.path(), maxBytes_);
  end_ += n;
  atEnd_ = n == 0;
}

std::string_view LineReader::Take(size_t length, size_t used) {
  std::string_view line(buffer_.get() + start_, length);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kMaxLineBytes) TooLong();
  start_ += used;
  ++lineNumber_;
  return line;
}

std::optional<std::string_view> LineReader::Next() {
  size_t searched = 0;  // the unread bytes already searched for a line end
  for (;;) {
    const size_t unread = end_ - start_;
    const char* from = buffer_.get() + start_;
    if (const void* lf = std::memchr(from + searched, '\n', unread - searched)) {
      const size_t length = static_cast<size_t>(static_cast<const char*>(lf) - from);
      return Take(length, length + 1);
    }
    if (atEnd_) {
      if (unread == 0) return std::nullopt;
      return Take(unread, unread);
    }
    // No line end yet: a line that cannot fit even with its CR is too long.
    if (unread > kMaxLineBytes + 1) TooLong();
    searched = unread;
    Fill();
  }
}

std::vector<std::string> ReadLines(std::string_view dosPath, size_t maxBytes) {
  LineReader reader(dosPath, maxBytes);
  std::vector<std::string> lines;
  while (std::optional<std::string_view> line = reader.Next()) lines.emplace_back(*line);
  return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = next;
  }
  return lines;
}

}  // namespace bourse::platform
